#pragma once
// The application's widget style with scroll bar thumbs that stand out:
// the default style draws the thumb lighter than its groove, so a long thumb
// at the top reads as a short one at the bottom.
class QStyle;

namespace platform {

// Wraps the application's current style once; later calls do nothing.
void ensureScrollThumbStyle();

// The style that wraps `base` (taking it over); for tests.
QStyle* makeScrollThumbStyle(QStyle* base);

} // namespace platform
