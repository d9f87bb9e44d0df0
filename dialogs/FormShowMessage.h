#pragma once
// The suite's message dialog: plain messages with "OK", and questions whose
// buttons come from a button set and whose answer is the modal result. A
// question cannot be dismissed without one of its buttons.

#include <QDialog>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class TShowMessageForm;
}

// Modal results of the suite's windows.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// Bits of a button set; every other bit is ignored.
constexpr std::uint16_t mbYes = 0x1;
constexpr std::uint16_t mbNo = 0x2;
constexpr std::uint16_t mbOK = 0x4;
constexpr std::uint16_t mbCancel = 0x8;

// What a close handler lets happen to the window.
enum class TCloseAction { caNone, caHide };

class TShowMessageForm : public QDialog {
    Q_OBJECT

public:
    explicit TShowMessageForm(QWidget *Owner = nullptr);
    ~TShowMessageForm() override;

    // A question form: it closes only through one of its buttons. The caller
    // owns it; with an Owner, release() hands it over to that owner.
    static std::unique_ptr<TShowMessageForm> CreateWithButtons(QWidget *Owner, std::uint16_t Buttons);

    void SetMessage(const QString &Text);

    const QString &MessageText() const { return FMessageText; }
    bool ClosedByButton() const { return FClosedByButton; }
    bool ConfirmMode() const { return FConfirmMode; }

    QPushButton *BtnOK() const;
    QPushButton *BtnNo() const;
    QPushButton *BtnCancel() const;
    QLabel *SkinLabel1() const;
    QLabel *Panel1() const;

    // Where the message ends on the screen: the bottom left corner of the label
    // or of the panel that shows it.
    QPoint BelowMessage() const;

    void BtnClick();
    void FormShow();
    void FormClose(TCloseAction &Action);

public Q_SLOTS:
    void CloseForm();
    // Escape and every close request land here, with the cancel result.
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    // A held key's repeats press no button: Enter held on the window's
    // "Exécuter" would otherwise answer "Oui" to the question it opens.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CloseModal(int Result);
    void ApplyAnchors();

    std::unique_ptr<Ui::TShowMessageForm> FUi;
    QSize FAnchoredSize;
    QString FMessageText;
    bool FClosedByButton = false;
    bool FConfirmMode = false;
};

// A plain message with one "OK" button; returns once it is closed.
void ShowMessageText(const QString &Message);
// The same, opened under the message of the dialog Over, which it answers for,
// instead of centred on the screen.
void ShowMessageBelow(const QString &Message, const TShowMessageForm *Over);

// A question with the buttons of the set; returns the modal result of the
// button that closed it (1, 2, 6 or 7). The dialog kind and the help context
// are accepted for the callers' sake and not shown.
int MessageDialog(const QString &Message, std::uint8_t DialogKind, std::uint16_t Buttons, int HelpContext);
