#pragma once
// Numbers read from settings and data files.
#include <QString>

namespace vb {

// Val for readers of settings and data files: a number beyond Double (or an
// &H/&O value beyond 32 bits) gives +/-infinity by its sign instead of
// raising overflow, so a damaged file cannot stop the reader.
double ValOrInfinity(const QString& s);

} // namespace vb
