#pragma once
// Text of floating-point amounts. Extended is the framework's 80-bit float.

#include "FormatSettings.h"

#include <QString>

using Extended = long double;

// General format: the shortest text that holds the value to Precision
// significant digits, trailing zeros dropped, "-" before negatives, no
// thousands separator; fixed notation while the integer part has at most
// Precision digits and the value is at least 0.00001, else "1.5E20" notation.
QString FloatToStrGeneral(Extended Value, int Precision = 15,
                          const TFormatSettings &Settings = FormatSettings());
