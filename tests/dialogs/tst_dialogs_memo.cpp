// The text viewer, driven through its real modal window and the real file
// dialog.

#include "Exception.h"
#include "FormMemo.h"
#include "support/Modal.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTest>

namespace {

// Opens the file dialog on a folder, types a name relative to it and
// confirms with the dialog's accept button: Enter could be taken by a
// completion list that the folder's files raise, sooner or later.
Modal::Action ChooseFile(const QString &Folder, const QString &Name)
{
    // Folder and Name are captured by value because the action runs later, when the dialog
    // appears, after ChooseFile has returned.
    return [Folder, Name](QWidget *Window) {
        auto *Dialog = qobject_cast<QFileDialog *>(Window);
        // Setting the folder first makes a relative name such as "absent/aide.txt" resolve against
        // it.
        Dialog->setDirectory(Folder);
        // "fileNameEdit" and "buttonBox" are widgets of Qt's own file dialog, which is used
        // because initTestCase turns native dialogs off.
        auto *Edit = Window->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(Edit);
        // Clears any name the dialog has filled in, so only Name is typed.
        Edit->clear();
        QTest::keyClicks(Edit, Name);
        auto *Buttons = Window->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(Buttons);
        // Clicks every button with the accept role, which confirms the typed name.
        for (QAbstractButton *Button : Buttons->buttons())
            if (Buttons->buttonRole(Button) == QDialogButtonBox::AcceptRole)
                QTest::mouseClick(Button, Qt::LeftButton);
    };
}

// Answers the file dialog, then presses "Enregistrer dans un fichier".
void SaveThrough(QWidget *Viewer, const Modal::Action &AnswerFileDialog)
{
    // Registered before the click, because the click opens the file dialog modally and only
    // returns once the dialog is answered.
    Modal::WhenShown([AnswerFileDialog](QWidget *Dialog) {
        QVERIFY(qobject_cast<QFileDialog *>(Dialog));
        AnswerFileDialog(Dialog);
    });
    // The file dialog is opened by this button's caption.
    Modal::ClickButton(QStringLiteral("Enregistrer dans un fichier"))(Viewer);
}

// Checks that no viewer window is left at top level after an entry point returns, including one
// that returned by throwing.
bool ViewerLeftOpen()
{
    for (QWidget *Widget : QApplication::topLevelWidgets())
        if (qobject_cast<TFMemoInfo *>(Widget))
            return true;
    return false;
}

} // namespace

class TestTextViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void headingAndCaption_data();
    void headingAndCaption();
    void closeButtons_data();
    void closeButtons();
    void saveWritesTheEditedLines();
    void cancelledSaveWritesNothing();
    void unwritableFileReachesTheCaller();
};

void TestTextViewer::initTestCase()
{
    // The file dialog must be Qt's own so that the test can answer it.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// A non-empty heading gives a 46 px top panel and becomes the group title; without a heading both
// are empty; the caption is used as the window title as given.
void TestTextViewer::headingAndCaption_data()
{
    QTest::addColumn<QString>("Heading");
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<int>("PanelHeight");
    QTest::addColumn<QString>("GroupTitle");
    QTest::newRow("heading and caption") << QStringLiteral("Aides") << QStringLiteral("Aide du module") << 46
                                         << QStringLiteral("Aides");
    QTest::newRow("no heading") << QString() << QStringLiteral("Aide") << 0 << QString();
    QTest::newRow("no caption") << QStringLiteral("Aides") << QString() << 46 << QStringLiteral("Aides");
}

void TestTextViewer::headingAndCaption()
{
    QFETCH(QString, Heading);
    QFETCH(QString, Caption);
    QFETCH(int, PanelHeight);
    QFETCH(QString, GroupTitle);

    int SeenPanelHeight = -1;
    QString SeenGroupTitle;
    QString SeenCaption;
    QString SeenText;
    Modal::WhenShown([&](QWidget *Window) {
        // Widgets are found by object name, so renaming them in the form breaks these lookups.
        SeenPanelHeight = Window->findChild<QWidget *>(QStringLiteral("PanelHaut"))->height();
        SeenGroupTitle = Window->findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->title();
        SeenCaption = Window->windowTitle();
        SeenText = Window->findChild<QPlainTextEdit *>(QStringLiteral("MemoInfos"))->toPlainText();
        Modal::ClickButton(QStringLiteral("Fermer"))(Window);
    });
    // The text mixes CRLF, a lone CR and a lone LF; each is expected to show as a single line
    // break.
    ShowTextViewer(QStringLiteral("un\r\ndeux\rtrois\nquatre"), Heading, Caption);

    QCOMPARE(SeenPanelHeight, PanelHeight);
    QCOMPARE(SeenGroupTitle, GroupTitle);
    QCOMPARE(SeenCaption, Caption);
    QCOMPARE(SeenText, QStringLiteral("un\ndeux\ntrois\nquatre"));
    QVERIFY(!ViewerLeftOpen());
}

void TestTextViewer::closeButtons_data()
{
    QTest::addColumn<QString>("Button");
    QTest::addColumn<int>("CloseReason");
    // Both buttons are expected to make ShowModal return 2; only CloseReason tells them apart: 0
    // for "Fermer", 1 for "Annuler".
    QTest::newRow("Fermer") << QStringLiteral("Fermer") << 0;
    QTest::newRow("Annuler") << QStringLiteral("Annuler") << 1;
}

void TestTextViewer::closeButtons()
{
    QFETCH(QString, Button);
    QFETCH(int, CloseReason);
    TFMemoInfo Form;
    // The form is built on the stack and shown directly, so its state can be read after ShowModal
    // returns.
    Modal::WhenShown(Modal::ClickButton(Button));
    QCOMPARE(Form.ShowModal(), 2);
    QCOMPARE(Form.CloseReason(), CloseReason);
}

void TestTextViewer::saveWritesTheEditedLines()
{
    // A new folder for each test, so the written file is the only thing in it.
    const QString Folder = TestEnv::NewDir(QStringLiteral("save"));
    const QString FileName = Folder + QStringLiteral("/aide.txt");
    Modal::WhenShown([&](QWidget *Viewer) {
        auto *Memo = Viewer->findChild<QPlainTextEdit *>(QStringLiteral("MemoInfos"));
        Memo->setFocus();
        // Ctrl+End moves to the end of the text; Return plus "ajout" then adds a third line.
        QTest::keyClick(Memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(Memo, Qt::Key_Return);
        QTest::keyClicks(Memo, QStringLiteral("ajout"));
        SaveThrough(Viewer, ChooseFile(Folder, QStringLiteral("aide.txt")));
    });
    // Returns only after the handler has saved through the file dialog and the viewer has closed.
    ShowTextWithHeading(QStringLiteral("ligne 1\r\nlignée 2"), QStringLiteral("Aides"));

    QFile File(FileName);
    QVERIFY(File.open(QIODevice::ReadOnly));
    // The file is expected in the system 8-bit encoding, with CRLF after every line including the
    // last; the accented "lignée" checks the encoding.
    QStringEncoder Encoder(QStringConverter::System);
    const QByteArray Expected = Encoder.encode(QStringLiteral("ligne 1\r\nlignée 2\r\najout\r\n"));
    QCOMPARE(File.readAll(), Expected);
    QVERIFY(!ViewerLeftOpen());
}

void TestTextViewer::cancelledSaveWritesNothing()
{
    const QString Dir = TestEnv::NewDir(QStringLiteral("cancelled"));
    TFMemoInfo Form;
    Form.MemoInfos()->setPlainText(QStringLiteral("texte"));
    Modal::WhenShown([&](QWidget *Viewer) {
        SaveThrough(Viewer, [&](QWidget *Dialog) {
            qobject_cast<QFileDialog *>(Dialog)->setDirectory(Dir);
            // Escape cancels the file dialog without choosing a file.
            Modal::PressKey(Qt::Key_Escape)(Dialog);
        });
    });
    Form.ShowModal();

    // A cancelled save still closes the viewer, records no file name, reports CloseReason 0 and
    // writes nothing into the folder.
    QVERIFY(!Form.isVisible());
    QVERIFY(Form.SaveFileName().isEmpty());
    QCOMPARE(Form.CloseReason(), 0);
    QVERIFY(QDir(Dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestTextViewer::unwritableFileReachesTheCaller()
{
    const QString Folder = TestEnv::NewDir(QStringLiteral("unwritable"));
    // The "absent" subfolder is never created in the new folder, so creating the file there fails.
    const QString FileName = Folder + QStringLiteral("/absent/aide.txt");
    Modal::WhenShown([&](QWidget *Viewer) {
        SaveThrough(Viewer, ChooseFile(Folder, QStringLiteral("absent/aide.txt")));
    });
    // The create error is expected to leave ShowTextViewer as an EFCreateError; returning normally
    // fails the test.
    try {
        ShowTextViewer(QStringLiteral("texte"), QStringLiteral("Aides"), QString());
        QFAIL("the save error did not reach the caller");
    } catch (const EFCreateError &E) {
        // The message must name the file with the platform's separators.
        QVERIFY2(E.Message().contains(QDir::toNativeSeparators(FileName)), qPrintable(E.Message()));
    }
    // Even after the error, the viewer is closed and no file exists.
    QVERIFY(!ViewerLeftOpen());
    QVERIFY(!QFile::exists(FileName));
}

QTEST_MAIN(TestTextViewer)
#include "tst_dialogs_memo.moc"
