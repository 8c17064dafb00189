#pragma once
// The text of the site-area table ("求積").
#include <utility>
#include <vector>

#include <QString>

// Rows of (base, height) in metres, already rounded to hundredths: one line
// per triangle, the sum, its half and the area cut to hundredths, each line
// ending with CR LF.
QString KyuusekiText(const std::vector<std::pair<float, float>>& rows);
