#include "FormShowMessage.h"

#include "Application.h"
#include "TextLines.h"
#include "ui_FormShowMessage.h"

#include <QFont>
#include <QKeyEvent>
#include <QScreen>

namespace {

// Messages longer than this go to the panel instead of the label.
constexpr int LabelCapacity = 300;
// Beyond this length the form also grows in height.
constexpr int TallMessage = 400;

const QString ChooseAnAnswer = QStringLiteral("Choisissez une réponse ");

int ModalResultOf(const QPushButton *Button)
{
    return Button->property("ModalResult").toInt();
}

} // namespace

TShowMessageForm::TShowMessageForm(QWidget *Owner)
    : QDialog(Owner), FUi(std::make_unique<Ui::TShowMessageForm>())
{
    FUi->setupUi(this);
    FAnchoredSize = size();
    // A dialog's frame: a caption with a close button only, no minimise or
    // maximise; the size is fixed once the message is laid out (showEvent).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    QFont Font(QStringLiteral("MS Sans Serif"));
    Font.setPixelSize(13);
    setFont(Font);
    for (QPushButton *Button : {FUi->BtnOK, FUi->BtnNo, FUi->BtnCancel}) {
        Button->installEventFilter(this);
        connect(Button, &QPushButton::clicked, this, [this, Button]() {
            Application::RunHandler([&]() {
                setResult(ModalResultOf(Button));
                BtnClick();
                CloseModal(result());
            });
        });
    }
}

TShowMessageForm::~TShowMessageForm() = default;

std::unique_ptr<TShowMessageForm> TShowMessageForm::CreateWithButtons(QWidget *Owner, std::uint16_t Buttons)
{
    auto Form = std::make_unique<TShowMessageForm>(Owner);
    Form->FConfirmMode = true;
    Ui::TShowMessageForm &Ui = *Form->FUi;
    if (Buttons & mbYes) {
        Ui.BtnOK->setText(QStringLiteral("Oui"));
        Ui.BtnOK->setProperty("ModalResult", mrYes);
    }
    if (Buttons & mbNo)
        Ui.BtnNo->setVisible(true);
    if ((Buttons & mbOK) && !(Buttons & mbYes)) {
        Ui.BtnOK->setText(QStringLiteral("OK"));
        Ui.BtnOK->setProperty("ModalResult", mrOk);
    }
    if (Buttons & mbCancel)
        Ui.BtnCancel->setVisible(true);
    return Form;
}

void TShowMessageForm::SetMessage(const QString &Text)
{
    FMessageText = Text;
    if (Text.size() <= LabelCapacity) {
        FUi->SkinLabel1->setText(WithLineFeeds(Text));
        return;
    }
    QLabel *Panel = FUi->Panel1;
    Panel->setVisible(true);
    Panel->setText(WithLineFeeds(Text));
    // resize() holds the form within its size constraints, so lengths past a
    // few thousand change nothing; the cap only keeps the sums within int.
    const int Length = static_cast<int>(qMin<qsizetype>(Text.size(), 1 << 24));
    resize(qMax(width(), Length / 2), height());
    ApplyAnchors();
    Panel->resize(width() - 10, Panel->height());
    if (Length > TallMessage) {
        resize(width(), height() + (Length - TallMessage) / 2);
        ApplyAnchors();
        Panel->resize(Panel->width(), height() - 85);
    }
}

QPushButton *TShowMessageForm::BtnOK() const { return FUi->BtnOK; }
QPushButton *TShowMessageForm::BtnNo() const { return FUi->BtnNo; }
QPushButton *TShowMessageForm::BtnCancel() const { return FUi->BtnCancel; }
QLabel *TShowMessageForm::SkinLabel1() const { return FUi->SkinLabel1; }
QLabel *TShowMessageForm::Panel1() const { return FUi->Panel1; }

void TShowMessageForm::BtnClick()
{
    FClosedByButton = true;
}

void TShowMessageForm::FormShow()
{
    setResult(mrNone);
    FUi->BtnOK->setVisible(true);
    FUi->Panel1->setText(WithLineFeeds(FMessageText));
}

void TShowMessageForm::FormClose(TCloseAction &Action)
{
    if (FConfirmMode && !FClosedByButton) {
        Action = TCloseAction::caNone;
        ShowMessageBelow(ChooseAnAnswer, this);
    }
}

void TShowMessageForm::CloseForm()
{
    close();
}

void TShowMessageForm::reject()
{
    Application::RunHandler([&]() { CloseModal(mrCancel); });
}

void TShowMessageForm::CloseModal(int Result)
{
    TCloseAction Action = TCloseAction::caHide;
    FormClose(Action);
    if (Action == TCloseAction::caNone) {
        setResult(mrNone);
        return;
    }
    QDialog::done(Result);
}

void TShowMessageForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    setFixedSize(size());
    if (!Event->spontaneous())
        Application::RunHandler([&]() { FormShow(); });
}

void TShowMessageForm::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    ApplyAnchors();
}

void TShowMessageForm::keyPressEvent(QKeyEvent *Event)
{
    // Alt+F4 is a close request like the window manager's.
    if (Event->key() == Qt::Key_F4 && (Event->modifiers() & Qt::AltModifier)) {
        Event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(Event);
}

bool TShowMessageForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        const bool Presses = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter
            || Key->key() == Qt::Key_Space || Key->key() == Qt::Key_Select;
        if (Presses && Key->isAutoRepeat())
            return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TShowMessageForm::ApplyAnchors()
{
    // Label and panel follow the right edge, the buttons the bottom edge, by
    // what the form has grown since the last time.
    const QSize Delta = size() - FAnchoredSize;
    FAnchoredSize = size();
    for (QLabel *Label : {FUi->SkinLabel1, FUi->Panel1})
        Label->resize(Label->width() + Delta.width(), Label->height());
    for (QPushButton *Button : {FUi->BtnOK, FUi->BtnNo, FUi->BtnCancel})
        Button->move(Button->x(), Button->y() + Delta.height());
}

QPoint TShowMessageForm::BelowMessage() const
{
    const QLabel *Shown = FUi->Panel1->isVisible() ? FUi->Panel1 : FUi->SkinLabel1;
    return Shown->mapToGlobal(QPoint(0, Shown->height()));
}

void ShowMessageBelow(const QString &Message, const TShowMessageForm *Over)
{
    TShowMessageForm Form;
    Form.SetMessage(Message);
    Form.BtnOK()->move(145, Form.BtnOK()->y());
    if (Over) {
        // Its own frame starts under the text of the window it answers for,
        // so that text stays readable; within the screen as far as it fits.
        QPoint At = Over->BelowMessage();
        if (const QScreen *Screen = Over->screen()) {
            const QRect Free = Screen->availableGeometry();
            At.setY(qMin(At.y(), Free.bottom() - Form.height()));
            At.setX(qMin(At.x(), Free.right() - Form.width()));
        }
        Form.move(At);
    }
    Form.exec();
}

void ShowMessageText(const QString &Message)
{
    ShowMessageBelow(Message, nullptr);
}

int MessageDialog(const QString &Message, std::uint8_t DialogKind, std::uint16_t Buttons, int HelpContext)
{
    Q_UNUSED(DialogKind);
    Q_UNUSED(HelpContext);
    const std::unique_ptr<TShowMessageForm> Form = TShowMessageForm::CreateWithButtons(nullptr, Buttons);
    Form->SetMessage(Message);
    return Form->exec();
}
