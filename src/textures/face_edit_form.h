#pragma once
// The face texture editor of the 3D views. Pending: the texture editor is not
// built yet, so showing it tells the user so and it is never confirmed;
// callers change nothing. An editor can be put behind the same calls (tests).
#include <cstdint>
#include <memory>

class FaceEditForm {
public:
    // The calls a face editor answers.
    class Editor {
    public:
        virtual ~Editor() = default;
        virtual void SetupPlane(int32_t face) = 0;
        virtual void Show() = 0;
        virtual bool GetOK() const = 0;
        virtual void GetMapInfo(int16_t& map, int32_t& scaleU, int32_t& scaleV) const = 0;
        virtual void ModifyPlane() = 0;
    };
    static void SetEditor(std::shared_ptr<Editor> editor);

    static FaceEditForm& instance();
    static void unload();

    void SetupPlane(int32_t face);
    int showModal();
    bool GetOK() const;
    void GetMapInfo(int16_t& map, int32_t& scaleU, int32_t& scaleV) const;
    void ModifyPlane();

private:
    int32_t face_ = -1;
};
