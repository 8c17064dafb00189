/* JwWriter: writes one JW-CAD drawing of straight lines and full circles on
 * named layers (libJwWriter.so, plain C ABI).
 *
 * Calling order: JwInit, then JwAddLayer / JwAddLine / JwAddCir in any order,
 * then JwTerm. The state is process-wide; one drawing at a time, one thread.
 * A call that would go past the library's tables (30,000 elements, layer
 * slots 0 to 9, names of up to 79 bytes) is refused and returns 0.
 */
#ifndef JWWRITER_JWWRITER_H
#define JWWRITER_JWWRITER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define JWWRITER_API __attribute__((visibility("default")))

#define JW_MAX_ELEMENTS 30000
#define JW_LAYER_SLOTS 10
#define JW_MAX_NAME 79

/* Starts a drawing with its origin; layer names already given stay. */
JWWRITER_API void JwInit(float x0, float y0);
/* Names layer slot index (0..9); returns index + 1, or 0 when refused. */
JWWRITER_API int32_t JwAddLayer(const char* name, int32_t index);
/* layer is 1-based as JwAddLayer returns it. Return 1, or 0 when refused. */
JWWRITER_API int32_t JwAddLine(float x1, float y1, float x2, float y2, int32_t colour, int32_t layer);
JWWRITER_API int32_t JwAddCir(float cx, float cy, float r, int32_t colour, int32_t layer);
/* Writes the drawing to outPath (through a temporary file in the same folder)
 * from the template pieces "<templateBase>.1" to ".5". A missing piece is left
 * out, except piece 2, the header that carries the element counts: without it,
 * or when it is too short to hold both counts, nothing is written. Returns 1
 * when the file was written, 0 otherwise (outPath is then left as it was). */
JWWRITER_API int32_t JwTerm(const char* outPath, const char* templateBase);

#ifdef __cplusplus
}
#endif

#endif
