#pragma once
// The framework's numeric format notation.
//
// Up to three sections separated by ";": positive, negative, zero. An empty or
// missing negative section gives the first section with a leading "-"; an
// empty or missing zero section gives the first section. The negative section
// writes the amount without its sign. In a section: "0" a digit always
// written, "#" a digit written only when significant, the first "." the place
// of the decimal separator, "," anywhere turns on grouping of the integer
// digits by three, text between single or double quotes is copied without the
// quotes, every other character is copied. Each section rounds (half away from
// zero, after rounding to 15 significant digits) to the decimals it shows.
//
// An amount that rounds to zero in its section is written as zero: with the
// zero section, or the first section without a sign, never as "-0,00".
// An empty format, or an amount of more than 18 integer digits, gives the
// general format with 15 significant digits.

#include "FloatText.h"

#include <QString>

QString FormatFloat(const QString &Format, Extended Value,
                    const TFormatSettings &Settings = FormatSettings());
