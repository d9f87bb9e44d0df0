#pragma once
// The selection controls that contribute a condition to a statement and a
// phrase to its summary.

#include <QString>

class IKavSQLControl {
public:
    // The control's condition, empty when it imposes none; preceded by the
    // control's own connector when WithAnd is set and the condition is not empty.
    virtual QString GetSQLCondition(bool WithAnd) = 0;
    // Adds the condition to SQL by the rule of AppendSQLCondition.
    virtual void AddSQLCondition(QString &SQL) = 0;
    // A readable phrase for the current choice, Suffix appended.
    virtual QString GetDescription(const QString &Suffix) = 0;

protected:
    // A reference to the interface neither keeps the control alive nor frees it.
    ~IKavSQLControl() = default;
};

// An empty SQL becomes the control's condition without connector; otherwise
// the condition with its connector is appended.
void AppendSQLCondition(QString &SQL, IKavSQLControl &Control);
