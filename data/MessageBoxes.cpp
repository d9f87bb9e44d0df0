/*
 * Thin wrappers that hand the suite's two message entry points to the message dialog functions.
 */
#include "SQLValueText.h"

#include "FormShowMessage.h"

void InfoBox(const QString &Text)
{
    ShowMessageText(Text);
}

int QuestionBox(const QString &Text, std::uint8_t DialogKind, std::uint16_t Buttons, int HelpContext)
{
    return MessageDialog(Text, DialogKind, Buttons, HelpContext);
}
