#pragma once
// The suite's text viewer: a longer text in an editable memo under an
// optional heading, which the user can save to a file.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TFMemoInfo;
}

class TFMemoInfo : public QDialog {
    Q_OBJECT

public:
    explicit TFMemoInfo(QWidget *Owner = nullptr);
    ~TFMemoInfo() override;

    // An empty heading collapses the top panel; the heading always becomes
    // the caption of the memo's group box.
    void SetHeading(const QString &Heading);

    // Shows the form modally; an error raised by its save reaches the caller
    // once the window has closed.
    int ShowModal();

    const QString &SaveFileName() const { return FSaveFileName; }
    void SetSaveFileName(const QString &FileName) { FSaveFileName = FileName; }
    // 0 while open or after "Fermer", 1 after "Annuler", 2 after a save.
    std::int32_t CloseReason() const { return FCloseReason; }

    QFrame *PanelHaut() const;
    QLabel *LabelMessage() const;
    QGroupBox *GroupBox1() const;
    QPlainTextEdit *MemoInfos() const;
    QPushButton *Button1() const;
    QPushButton *Annuler() const;
    QPushButton *ButtonSavetoFile() const;

    void Button1Click();
    void AnnulerClick();
    void ButtonSavetoFileClick();

public Q_SLOTS:
    // Every way of closing ends with the cancel result.
    void reject() override;

private:
    void SaveMemoToFile(const QString &FileName) const;

    std::unique_ptr<Ui::TFMemoInfo> FUi;
    QString FSaveFileName;
    std::int32_t FCloseReason = 0;
    std::exception_ptr FPendingError;
};

// The text in the viewer under the heading, with the caption when it is not
// empty; returns once the viewer is closed.
void ShowTextViewer(const QString &Text, const QString &Heading, const QString &Caption);
void ShowTextWithHeading(const QString &Text, const QString &Heading);
