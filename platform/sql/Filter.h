#pragma once
// A client dataset's filter text: comparisons of a field with a literal,
// joined by "and" or "or" ("and" binds first):
//   REGIME = 4 and NOM <> 'Dupont' or SOLDE is null
// Field names are matched without regard to case; text literals take single
// quotes ('' inside one); comparison operators: = <> < > <= >=.

#include "DataSet.h"

#include <QList>
#include <QVariant>

class TFilterExpression {
public:
    // Raises EDatabaseError for text it cannot read or an unknown field.
    TFilterExpression(const QString &Text, const TDataSet &DataSet);
    bool Matches(const QVariantList &Row) const;

private:
    enum class TOp { Eq, Ne, Lt, Gt, Le, Ge, IsNull, IsNotNull };
    struct TCondition {
        int Field;
        TOp Op;
        QVariant Literal;
    };
    // Alternatives of conjunctions.
    QList<QList<TCondition>> FTerms;

    static bool Holds(const TCondition &Condition, const QVariant &Value);
};
