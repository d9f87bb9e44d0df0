/*
 * Shows a text in an editable memo inside a modal dialog that can write the memo to a file.
 * ShowModal runs the dialog and, once it has closed, rethrows any error that the save button
 * caught inside the event loop. Every button closes the window. reject turns each close into the
 * cancel result, so the buttons are told apart only by CloseReason.
 */
#include "FormMemo.h"

#include "Exception.h"
#include "FormShowMessage.h"
#include "TextLines.h"
#include "ui_FormMemo.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QStringEncoder>
#include <utility>

TFMemoInfo::TFMemoInfo(QWidget *Owner)
    : QDialog(Owner), FUi(std::make_unique<Ui::TFMemoInfo>())
{
    FUi->setupUi(this);
    QFont Font(QStringLiteral("MS Sans Serif"));
    Font.setPixelSize(11);
    setFont(Font);
    QFont MemoFont(QStringLiteral("Arial"));
    MemoFont.setPixelSize(12);
    FUi->MemoInfos->setFont(MemoFont);
    // Buttons must not answer Enter typed in the memo.
    for (QPushButton *Button : {FUi->Button1, FUi->Annuler, FUi->ButtonSavetoFile})
        Button->setAutoDefault(false);
    connect(FUi->Button1, &QPushButton::clicked, this, &TFMemoInfo::Button1Click);
    connect(FUi->Annuler, &QPushButton::clicked, this, &TFMemoInfo::AnnulerClick);
    connect(FUi->ButtonSavetoFile, &QPushButton::clicked, this, &TFMemoInfo::ButtonSavetoFileClick);
}

TFMemoInfo::~TFMemoInfo() = default;

void TFMemoInfo::SetHeading(const QString &Heading)
{
    // The panel keeps this zero height for the rest of the form's life.
    if (Heading.isEmpty())
        FUi->PanelHaut->setFixedHeight(0);
    FUi->GroupBox1->setTitle(Heading);
}

int TFMemoInfo::ShowModal()
{
    // Cleared first, so an error from an earlier run is not reported again.
    FPendingError = nullptr;
    const int Result = exec();
    // exchange empties the slot before throwing, so the form holds no error afterwards.
    if (FPendingError)
        std::rethrow_exception(std::exchange(FPendingError, nullptr));
    return Result;
}

QFrame *TFMemoInfo::PanelHaut() const { return FUi->PanelHaut; }
QLabel *TFMemoInfo::LabelMessage() const { return FUi->LabelMessage; }
QGroupBox *TFMemoInfo::GroupBox1() const { return FUi->GroupBox1; }
QPlainTextEdit *TFMemoInfo::MemoInfos() const { return FUi->MemoInfos; }
QPushButton *TFMemoInfo::Button1() const { return FUi->Button1; }
QPushButton *TFMemoInfo::Annuler() const { return FUi->Annuler; }
QPushButton *TFMemoInfo::ButtonSavetoFile() const { return FUi->ButtonSavetoFile; }

void TFMemoInfo::Button1Click()
{
    // CloseReason is left as it was; close() goes through reject, so the modal result is the
    // cancel result here too.
    close();
}

void TFMemoInfo::AnnulerClick()
{
    FCloseReason = 1;
    close();
}

void TFMemoInfo::ButtonSavetoFileClick()
{
    // The error is kept for the caller of the modal run: it must not cross
    // the event loop, and the window closes all the same.
    try {
        if (FSaveFileName.isEmpty()) {
            // The user is asked only when no name was set beforehand. Cancelling the file dialog
            // leaves the name empty, so nothing is saved and CloseReason is not changed.
            const QString Chosen = QFileDialog::getSaveFileName(this);
            if (!Chosen.isEmpty())
                FSaveFileName = Chosen;
        }
        if (!FSaveFileName.isEmpty()) {
            SaveMemoToFile(FSaveFileName);
            // Set only after the write has succeeded; a failed save leaves CloseReason unchanged.
            FCloseReason = 2;
        }
    } catch (...) {
        FPendingError = std::current_exception();
    }
    close();
}

void TFMemoInfo::reject()
{
    done(mrCancel);
}

void TFMemoInfo::SaveMemoToFile(const QString &FileName) const
{
    QStringList Lines;
    const QString Text = FUi->MemoInfos->toPlainText();
    if (!Text.isEmpty()) {
        // "a\nb\n" splits into a, b and an empty string, and the empty last item is dropped,
        // giving two lines. A memo holding only "\n" yields one empty line.
        Lines = Text.split(QLatin1Char('\n'));
        // A final line break ends the last line; it does not open another.
        if (Lines.size() > 1 && Lines.back().isEmpty())
            Lines.removeLast();
    }
    const QString Content = TerminatedLines(Lines);

    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(FileName), File.errorString()));
    // Written in the system's own encoding, which need not be UTF-8.
    QStringEncoder Encoder(QStringConverter::System);
    const QByteArray Data = Encoder.encode(Content);
    // A short write or a failing flush both count as a failed write.
    if (File.write(Data) != Data.size() || !File.flush())
        throw EStreamError(QStringLiteral("Stream write error"));
}

void ShowTextViewer(const QString &Text, const QString &Heading, const QString &Caption)
{
    // The form lives on the stack and is destroyed when the viewer returns.
    TFMemoInfo Form;
    Form.SetHeading(Heading);
    if (!Caption.isEmpty())
        Form.setWindowTitle(Caption);
    Form.MemoInfos()->setPlainText(WithLineFeeds(Text));
    Form.ShowModal();
}

void ShowTextWithHeading(const QString &Text, const QString &Heading)
{
    // With an empty caption the window keeps the title from its form design.
    ShowTextViewer(Text, Heading, QString());
}
