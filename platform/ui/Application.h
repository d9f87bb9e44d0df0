#pragma once
// The application's default error display and the guard through which every
// window event handler runs, so that no exception ever crosses Qt code.

#include <QString>
#include <exception>
#include <utility>

namespace Application {

// Caption of the error boxes; the program's file name unless set.
QString Title();
void SetTitle(const QString &Title);

// The text shown for an error: its message, with a full stop appended when
// the last character sorts after ".".
QString ErrorText(const std::exception &E);

// Modal message box with the error's text, a stop icon, an OK button and the
// application title as caption; returns when the user has closed it.
void ShowException(const std::exception &E);

// SIGTERM, SIGINT and SIGHUP end the application's event loops as closing
// the main window does, so the program leaves main() and frees its window
// (which saves the configuration). Needs the application object; call it
// before the first database connection: the embedded engine otherwise takes
// these signals for itself, detaches and leaves the program running.
void QuitOnTerminationSignals();

// Runs an event handler's body; an exception it raises goes to the default
// error display and the program goes on.
template <class Body>
void RunHandler(Body &&body)
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception &E) {
        ShowException(E);
    }
}

} // namespace Application

// The framework's simple message box: the text, an OK button, the application
// title; returns when it is closed.
void ShowMessage(const QString &Text);
