/*
 * Replaces CR LF before lone CR, so each pair yields one LF rather than two.
 */
#include "TextLines.h"

QString TerminatedLines(const QStringList &Lines)
{
    QString Text;
    for (const QString &Line : Lines)
        Text += Line + LineEnd;
    return Text;
}

QString WithLineFeeds(QString Text)
{
    Text.replace(LineEnd, QLatin1String("\n"));
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Text;
}
