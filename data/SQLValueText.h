#pragma once
// Amounts as SQL number text, and the suite's two message entry points.

#include "FloatText.h"

#include <QString>
#include <cstdint>

// The amount as SQL carries it, whatever the user's regional settings: "."
// as decimal separator, 15 significant digits, magnitudes below 0.0001 as "0".
QString FloatToSQL(Extended Value);

// The suite's message dialog with one "OK" button; returns once it is closed.
void InfoBox(const QString &Text);
// The suite's message dialog with the given buttons; returns the modal result.
int QuestionBox(const QString &Text, std::uint8_t DialogKind, std::uint16_t Buttons, int HelpContext);
