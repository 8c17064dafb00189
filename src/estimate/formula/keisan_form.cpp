#include "estimate/formula/keisan_form.h"

#include <memory>

#include "platform/sys/uihooks.h"

namespace {
std::unique_ptr<KeisanForm>& slot()
{
    static std::unique_ptr<KeisanForm> form;
    return form;
}
} // namespace

KeisanForm& KeisanForm::instance()
{
    if (!slot())
        slot() = std::make_unique<KeisanForm>();
    return *slot();
}

void KeisanForm::unload() { slot().reset(); }

void KeisanForm::showModal()
{
    platform::InputBoxRequest req;
    req.prompt = QStringLiteral("計算式");
    req.title = vb::AppTitle();
    req.defaultText = text_;
    const std::optional<QString> answer = platform::uiHandler().inputBox(req);
    ok_ = answer.has_value();
    if (answer)
        text_ = *answer;
}
