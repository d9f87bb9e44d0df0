#pragma once
// The framework's text-to-float conversion: optional blanks around, a sign,
// digits with at most one regional decimal separator, an optional exponent.
// No thousands separators, no other characters.

#include "FloatText.h"

#include <QString>

// False when the text is not such a number or its magnitude overflows.
bool TextToFloat(const QString &Text, Extended &Value,
                 const TFormatSettings &Settings = FormatSettings());

// Raises EConvertError "'<text>' n'est pas une valeur en virgule flottante
// correcte".
[[noreturn]] void RaiseConvertError(const QString &Text);

// As TextToFloat; raises EConvertError "'<text>' n'est pas une valeur en
// virgule flottante correcte" when the text cannot be read.
Extended StrToFloat(const QString &Text, const TFormatSettings &Settings = FormatSettings());
