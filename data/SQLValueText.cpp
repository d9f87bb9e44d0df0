#include "SQLValueText.h"

QString FloatToSQL(Extended Value)
{
    // The system's default number settings (not the user's), decimal point forced.
    TFormatSettings Settings = DefaultFormatSettings();
    Settings.DecimalSeparator = QLatin1Char('.');
    if (Value > -0.0001L && Value < 0.0001L)
        Value = 0;
    return FloatToStrGeneral(Value, 15, Settings);
}
