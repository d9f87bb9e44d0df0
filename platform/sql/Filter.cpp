/*
 * Turns a filter text into alternatives of conjunctions and tests rows against them. The text goes
 * through Tokens into a flat token list ending in an End token. The constructor resolves each
 * field name to its index and sorts each comparison into a conjunction, starting a new one at each
 * "or". Matches then runs Holds on the row's value at that index for each condition.
 */
#include "Filter.h"

#include "Exception.h"

namespace {

// Every parse failure ends here, and the message carries the whole filter text rather than the
// failing token.
[[noreturn]] void Invalid(const QString &Text)
{
    throw EDatabaseError(QStringLiteral("Filtre incorrect : %1").arg(Text));
}

struct TToken {
    enum TKind { Name, String, Number, Op, End } Kind;
    QString Text;
};

// Splits the text into quoted strings, numbers, names and operator runs, skipping spaces; any
// other character raises.
QList<TToken> Tokens(const QString &Text)
{
    QList<TToken> Result;
    int I = 0;
    const int N = int(Text.size());
    while (I < N) {
        const QChar C = Text[I];
        if (C.isSpace()) {
            ++I;
        } else if (C == QLatin1Char('\'')) {
            QString Value;
            ++I;
            for (;;) {
                if (I >= N)
                    Invalid(Text);
                // A doubled quote inside a literal stands for one quote, so 'l''an' reads as l'an;
                // reaching the end before a closing quote raises.
                if (Text[I] == QLatin1Char('\'')) {
                    if (I + 1 < N && Text[I + 1] == QLatin1Char('\'')) {
                        Value += QLatin1Char('\'');
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Value += Text[I++];
            }
            Result.append(TToken{TToken::String, Value});
        } else if (C.isDigit() || C == QLatin1Char('-') || C == QLatin1Char('.')) {
            const int Start = I++;
            while (I < N && (Text[I].isDigit() || Text[I] == QLatin1Char('.')))
                ++I;
            Result.append(TToken{TToken::Number, Text.mid(Start, I - Start)});
        } else if (C.isLetter() || C == QLatin1Char('_')) {
            const int Start = I++;
            while (I < N && (Text[I].isLetterOrNumber() || Text[I] == QLatin1Char('_') || Text[I] == QLatin1Char('$')))
                ++I;
            Result.append(TToken{TToken::Name, Text.mid(Start, I - Start)});
        } else if (QStringLiteral("<>=").contains(C)) {
            const int Start = I++;
            while (I < N && QStringLiteral("<>=").contains(Text[I]))
                ++I;
            Result.append(TToken{TToken::Op, Text.mid(Start, I - Start)});
        } else {
            Invalid(Text);
        }
    }
    // The End token lets every T[P] lookahead stay in range: each branch tests the token's kind
    // before stepping past it, and the loop stops on End.
    Result.append(TToken{TToken::End, {}});
    return Result;
}

bool IsWord(const TToken &Token, const char *Word)
{
    return Token.Kind == TToken::Name && Token.Text.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
}

} // namespace

TFilterExpression::TFilterExpression(const QString &Text, const TDataSet &DataSet)
{
    const QList<TToken> T = Tokens(Text);
    int P = 0;
    QList<TCondition> Conjunction;
    for (;;) {
        if (T[P].Kind != TToken::Name)
            Invalid(Text);
        // FieldByName raises for an unknown name, so only existing fields reach a condition.
        const TField *Field = DataSet.FieldByName(T[P++].Text);
        TCondition Condition{Field->Index(), TOp::Eq, {}};
        if (IsWord(T[P], "is")) {
            ++P;
            const bool Not = IsWord(T[P], "not");
            if (Not)
                ++P;
            if (!IsWord(T[P], "null"))
                Invalid(Text);
            ++P;
            Condition.Op = Not ? TOp::IsNotNull : TOp::IsNull;
        } else {
            static const QStringList Ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                         QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
            const qsizetype Op = T[P].Kind == TToken::Op ? Ops.indexOf(T[P].Text) : -1;
            if (Op < 0)
                Invalid(Text);
            // The index in Ops maps directly onto TOp, so the list order must match the enum's Eq,
            // Ne, Lt, Gt, Le, Ge.
            Condition.Op = TOp(Op);
            ++P;
            if (T[P].Kind == TToken::String) {
                Condition.Literal = T[P].Text;
            } else if (T[P].Kind == TToken::Number) {
                bool Ok;
                Condition.Literal = T[P].Text.toDouble(&Ok);
                if (!Ok)
                    Invalid(Text);
            } else {
                Invalid(Text);
            }
            ++P;
        }
        Conjunction.append(Condition);
        if (T[P].Kind == TToken::End)
            break;
        // "or" closes the running conjunction, which makes "and" bind first: A and B or C gives
        // the terms [A, B] and [C].
        if (IsWord(T[P], "or")) {
            FTerms.append(Conjunction);
            Conjunction.clear();
        } else if (!IsWord(T[P], "and")) {
            Invalid(Text);
        }
        ++P;
    }
    FTerms.append(Conjunction);
}

bool TFilterExpression::Holds(const TCondition &Condition, const QVariant &Value)
{
    // A null value satisfies only "is null"; every comparison, even "<>", fails on it.
    const bool Null = !Value.isValid() || Value.isNull();
    if (Condition.Op == TOp::IsNull)
        return Null;
    if (Condition.Op == TOp::IsNotNull)
        return !Null;
    if (Null)
        return false;
    QPartialOrdering Order = QPartialOrdering::Unordered;
    // A numeric literal compares the value as a double; a value that does not convert, such as
    // text "abc", fails the condition.
    if (Condition.Literal.typeId() == QMetaType::Double) {
        bool Ok;
        const double Number = Value.toDouble(&Ok);
        if (!Ok)
            return false;
        Order = QVariant::compare(QVariant(Number), Condition.Literal);
    } else {
        QVariant Literal = Condition.Literal;
        // A text literal compares with dates and numbers as their value.
        if (!Literal.convert(Value.metaType()))
            Literal = Condition.Literal;
        // A literal that converted to the value's type compares natively, e.g. '4' against int 4
        // gives Equivalent. Otherwise the value's text is compared with the original literal.
        Order = QVariant::compare(Literal.metaType() == Value.metaType() ? Value : QVariant(Value.toString()),
                                  Literal);
    }
    // Unordered results fail every operator except "<>", which holds for them.
    switch (Condition.Op) {
    case TOp::Eq: return Order == QPartialOrdering::Equivalent;
    case TOp::Ne: return Order != QPartialOrdering::Equivalent;
    case TOp::Lt: return Order == QPartialOrdering::Less;
    case TOp::Gt: return Order == QPartialOrdering::Greater;
    case TOp::Le: return Order == QPartialOrdering::Less || Order == QPartialOrdering::Equivalent;
    case TOp::Ge: return Order == QPartialOrdering::Greater || Order == QPartialOrdering::Equivalent;
    default: return false;
    }
}

bool TFilterExpression::Matches(const QVariantList &Row) const
{
    // The row matches as soon as one conjunction holds entirely; the constructor always appends at
    // least one.
    for (const QList<TCondition> &Conjunction : FTerms) {
        bool All = true;
        for (const TCondition &Condition : Conjunction)
            if (!Holds(Condition, Row.at(Condition.Field))) {
                All = false;
                break;
            }
        if (All)
            return true;
    }
    return false;
}
