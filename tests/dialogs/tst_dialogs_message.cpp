// The suite's message dialog, driven through its real modal window.

#include "FormShowMessage.h"
#include "SQLValueText.h"
#include "support/Modal.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The visible buttons of a window as "caption@left", in creation order.
QStringList VisibleButtons(QWidget *Window)
{
    // findChildren lists buttons in creation order; adding each button's x lets the rows check
    // placement as well as captions, for example "Oui@12".
    QStringList Found;
    const auto Buttons = Window->findChildren<QPushButton *>();
    for (QPushButton *Button : Buttons)
        if (Button->isVisible())
            Found << QStringLiteral("%1@%2").arg(Button->text()).arg(Button->x());
    return Found;
}

} // namespace

class TestMessageDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void questionButtonsAndResult_data();
    void questionButtonsAndResult();
    void questionRefusesToCloseWithoutAnswer_data();
    void questionRefusesToCloseWithoutAnswer();
    void heldKeyAnswersNothing_data();
    void heldKeyAnswersNothing();
    void plainMessageShowsOnlyOk();
    void plainMessageClosesOnAnyRequest_data();
    void plainMessageClosesOnAnyRequest();
    void messageLayout_data();
    void messageLayout();
    void anyMessageCanBeShownAndAnswered_data();
    void anyMessageCanBeShownAndAnswered();
    void entryPointsForwardToTheDialog();
};

void TestMessageDialog::questionButtonsAndResult_data()
{
    // Each row pairs a button set with the captions shown and the value returned for the clicked
    // answer: Oui 6, Non 7, OK 1, Annuler 2.
    QTest::addColumn<int>("Buttons");
    QTest::addColumn<QStringList>("Shown");
    QTest::addColumn<QString>("Clicked");
    QTest::addColumn<int>("Result");

    const QStringList YesNo{QStringLiteral("Oui@12"), QStringLiteral("Non@96")};
    const QStringList OkCancel{QStringLiteral("OK@12"), QStringLiteral("Annuler@180")};
    QTest::newRow("yes/no, yes") << 3 << YesNo << QStringLiteral("Oui") << 6;
    QTest::newRow("yes/no, no") << 3 << YesNo << QStringLiteral("Non") << 7;
    QTest::newRow("ok/cancel, ok") << 12 << OkCancel << QStringLiteral("OK") << 1;
    QTest::newRow("ok/cancel, cancel") << 12 << OkCancel << QStringLiteral("Annuler") << 2;
    QTest::newRow("cancel alone still offers OK") << 8 << OkCancel << QStringLiteral("OK") << 1;
    QTest::newRow("yes wins over OK") << 5 << QStringList{QStringLiteral("Oui@12")}
                                      << QStringLiteral("Oui") << 6;
    QTest::newRow("empty set offers OK") << 0 << QStringList{QStringLiteral("OK@12")}
                                         << QStringLiteral("OK") << 1;
    // 0xFFF0 has none of the lowest four bits that the other rows use, and is expected to show OK
    // alone, like the empty set.
    QTest::newRow("other bits ignored") << 0xFFF0 << QStringList{QStringLiteral("OK@12")}
                                        << QStringLiteral("OK") << 1;
}

void TestMessageDialog::questionButtonsAndResult()
{
    QFETCH(int, Buttons);
    QFETCH(QStringList, Shown);
    QFETCH(QString, Clicked);
    QFETCH(int, Result);

    QStringList Seen;
    QString Title;
    QString Text;
    Modal::WhenShown([&](QWidget *Window) {
        Seen = VisibleButtons(Window);
        Title = Window->windowTitle();
        Text = Modal::TextOf(Window);
        Modal::ClickButton(Clicked)(Window);
    });
    // Every question is expected to be titled "Vantrelo", whatever the button set.
    const int Answer = MessageDialog(QStringLiteral("Mettre à jour ?"), 3, static_cast<std::uint16_t>(Buttons), 0);

    QCOMPARE(Answer, Result);
    QCOMPARE(Seen, Shown);
    QCOMPARE(Title, QStringLiteral("Vantrelo"));
    QCOMPARE(Text, QStringLiteral("Mettre à jour ?"));
}

void TestMessageDialog::questionRefusesToCloseWithoutAnswer_data()
{
    QTest::addColumn<int>("Way");
    QTest::newRow("close request") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("Alt+F4") << 2;
}

void TestMessageDialog::questionRefusesToCloseWithoutAnswer()
{
    QFETCH(int, Way);
    // Way picks one of three ways to dismiss the question without answering it.
    const Modal::Action Dismiss = Way == 0   ? Modal::CloseWindow()
                                  : Way == 1 ? Modal::PressKey(Qt::Key_Escape)
                                             : Modal::PressKey(Qt::Key_F4, Qt::AltModifier);

    QString Refusal;
    QStringList RefusalButtons;
    bool OpenBehindRefusal = false;
    bool OpenAfterRefusal = false;
    bool QuestionReadable = false;
    // The inner handler is registered before Dismiss, so the refusal message that Dismiss opens is
    // answered instead of blocking the question's handler.
    Modal::WhenShown([&](QWidget *Question) {
        Modal::WhenShown([&](QWidget *Message) {
            Refusal = Modal::TextOf(Message);
            RefusalButtons = VisibleButtons(Message);
            // The question must stay visible behind the refusal.
            OpenBehindRefusal = Question->isVisible();
            // The refusal opens below the question's text, not over it.
            const auto *Label = static_cast<TShowMessageForm *>(Question)->SkinLabel1();
            const QRect Text(Label->mapToGlobal(QPoint(0, 0)), Label->size());
            // The refusal's frame, decorations included, is compared with the question label's
            // rectangle in screen coordinates.
            QuestionReadable = !Message->frameGeometry().intersects(Text);
            Modal::ClickButton(QStringLiteral("OK"))(Message);
        });
        Dismiss(Question);
        // After the refusal is confirmed, the question is still open; clicking "Non" then yields
        // 7.
        OpenAfterRefusal = Question->isVisible();
        Modal::ClickButton(QStringLiteral("Non"))(Question);
    });
    const int Answer = MessageDialog(QStringLiteral("Confirmer ?"), 3, 3, 0);

    QCOMPARE(Refusal, QStringLiteral("Choisissez une réponse "));
    // The refusal offers one OK button, placed at x 145 rather than the question's left position.
    QCOMPARE(RefusalButtons, QStringList{QStringLiteral("OK@145")});
    QVERIFY(OpenBehindRefusal);
    QVERIFY(QuestionReadable);
    QVERIFY(OpenAfterRefusal);
    QCOMPARE(Answer, 7);
}

void TestMessageDialog::heldKeyAnswersNothing_data()
{
    QTest::addColumn<int>("Key");
    QTest::addColumn<QString>("Text");
    QTest::newRow("Return") << int(Qt::Key_Return) << "\r";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r";
    QTest::newRow("Space") << int(Qt::Key_Space) << " ";
}

void TestMessageDialog::heldKeyAnswersNothing()
{
    // Regression: Enter held on the window's "Exécuter" opened the question,
    // and the key's repeats pressed its focused "Oui": updates ran unconfirmed.
    QFETCH(int, Key);
    QFETCH(QString, Text);
    QString Focused;
    bool OpenAfterRepeats = false;
    Modal::WhenShown([&](QWidget *Question) {
        auto *Button = qobject_cast<QPushButton *>(QApplication::focusWidget());
        QVERIFY(Button);
        Focused = Button->text();
        for (int Repeat = 0; Repeat < 3; ++Repeat) {
            // Each press and release pair is flagged as auto-repeat; none of the three may answer
            // the question.
            QTest::simulateEvent(Button, true, Key, Qt::NoModifier, Text, true);
            QTest::simulateEvent(Button, false, Key, Qt::NoModifier, Text, true);
        }
        // The question is still visible, so repeated key events were ignored.
        OpenAfterRepeats = Question->isVisible();
        // A fresh press still answers.
        QTest::keyClick(Button, Qt::Key(Key));
    });
    const int Answer = MessageDialog(QStringLiteral("Confirmer ?"), 3, 3, 0);
    // "Oui" holds focus when the question opens, which is why held repeats were able to confirm
    // it.
    QCOMPARE(Focused, QStringLiteral("Oui"));
    QVERIFY(OpenAfterRepeats);
    // The fresh, non-repeated press on the focused "Oui" answers 6.
    QCOMPARE(Answer, 6);
}

void TestMessageDialog::plainMessageShowsOnlyOk()
{
    QStringList Seen;
    QString Text;
    Modal::WhenShown([&](QWidget *Window) {
        Seen = VisibleButtons(Window);
        Text = Modal::TextOf(Window);
        Modal::ClickButton(QStringLiteral("OK"))(Window);
    });
    // The lone CR is expected to show as a line break.
    ShowMessageText(QStringLiteral("Ligne 1\rLigne 2"));

    QCOMPARE(Seen, QStringList{QStringLiteral("OK@145")});
    QCOMPARE(Text, QStringLiteral("Ligne 1\nLigne 2"));
}

void TestMessageDialog::plainMessageClosesOnAnyRequest_data()
{
    QTest::addColumn<int>("Way");
    QTest::addColumn<int>("Result");
    // Only OK returns 1 and sets ClosedByButton; unlike a question, a plain message also closes on
    // a close request, Escape or Alt+F4, returning 2.
    QTest::newRow("OK") << 0 << 1;
    QTest::newRow("close request") << 1 << 2;
    QTest::newRow("Escape") << 2 << 2;
    QTest::newRow("Alt+F4") << 3 << 2;
}

void TestMessageDialog::plainMessageClosesOnAnyRequest()
{
    QFETCH(int, Way);
    QFETCH(int, Result);
    const Modal::Action Actions[] = {Modal::ClickButton(QStringLiteral("OK")), Modal::CloseWindow(),
                                     Modal::PressKey(Qt::Key_Escape),
                                     Modal::PressKey(Qt::Key_F4, Qt::AltModifier)};

    TShowMessageForm Form;
    Form.SetMessage(QStringLiteral("Information"));
    Modal::WhenShown(Actions[Way]);
    QCOMPARE(Form.exec(), Result);
    QVERIFY(!Form.isVisible());
    QCOMPARE(Form.ClosedByButton(), Way == 0);

    // ShowMessageText returns on the same requests.
    Modal::WhenShown(Actions[Way]);
    ShowMessageText(QStringLiteral("Information"));
}

void TestMessageDialog::messageLayout_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("InPanel");
    QTest::addColumn<QSize>("FormSize");
    QTest::addColumn<QSize>("PanelSize");

    // Up to 300 characters, the text goes into the label at the designed 390x207 size; from 301
    // on, it moves to the panel, and larger text grows the form up to 600x400 for 100000
    // characters.
    const QSize Designed(390, 207);
    const QSize DesignedPanel(374, 113);
    QTest::newRow("empty") << QString() << false << Designed << DesignedPanel;
    QTest::newRow("300 characters") << QString(300, QLatin1Char('a')) << false << Designed << DesignedPanel;
    QTest::newRow("301 characters") << QString(301, QLatin1Char('a')) << true << Designed << QSize(380, 113);
    // Once the form grows, the panel stays 10 px narrower and 85 px shorter: 390x307 gives 380x222
    // and 500x400 gives 490x315.
    QTest::newRow("600 carriage returns") << QString(600, QLatin1Char('\r')) << true << QSize(390, 307)
                                          << QSize(380, 222);
    QTest::newRow("1000 characters") << QString(1000, QLatin1Char('a')) << true << QSize(500, 400)
                                     << QSize(490, 315);
    QTest::newRow("100000 characters") << QString(100000, QLatin1Char('a')) << true << QSize(600, 400)
                                       << QSize(590, 315);
}

void TestMessageDialog::messageLayout()
{
    QFETCH(QString, Text);
    QFETCH(bool, InPanel);
    QFETCH(QSize, FormSize);
    QFETCH(QSize, PanelSize);

    const std::unique_ptr<TShowMessageForm> Form = TShowMessageForm::CreateWithButtons(nullptr, 3);
    Form->SetMessage(Text);
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));

    QCOMPARE(Form->MessageText(), Text);
    QCOMPARE(Form->size(), FormSize);
    QCOMPARE(Form->Panel1()->isVisible(), InPanel);
    QCOMPARE(Form->Panel1()->size(), PanelSize);
    // The label is empty when the panel holds the text or when there is no text.
    QCOMPARE(Form->SkinLabel1()->text().isEmpty(), InPanel || Text.isEmpty());
    // The buttons and the label keep to the edges they are anchored to.
    QCOMPARE(Form->BtnOK()->pos(), QPoint(12, FormSize.height() - 33));
    QCOMPARE(Form->BtnNo()->pos(), QPoint(96, FormSize.height() - 33));
    QCOMPARE(Form->SkinLabel1()->width(), FormSize.width() - 21);
    // A dialog's frame: fixed at the laid-out size, a close button, nothing to minimise or maximise.
    QCOMPARE(Form->minimumSize(), FormSize);
    QCOMPARE(Form->maximumSize(), FormSize);
    const Qt::WindowFlags Flags = Form->windowFlags();
    QVERIFY(Flags & Qt::WindowCloseButtonHint);
    QVERIFY(Flags & Qt::WindowTitleHint);
    QVERIFY(!(Flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void TestMessageDialog::anyMessageCanBeShownAndAnswered_data()
{
    QTest::addColumn<QString>("Text");
    // 20000 copies of "mot\r\n" make 100000 characters on 20000 lines.
    QString Words;
    for (int Index = 0; Index < 20000; ++Index)
        Words += QStringLiteral("mot\r\n");
    QTest::newRow("empty") << QString();
    QTest::newRow("only carriage returns") << QString(5000, QLatin1Char('\r'));
    QTest::newRow("100000 characters, no blank") << QString(100000, QLatin1Char('x'));
    QTest::newRow("100000 characters, many lines") << Words;
}

void TestMessageDialog::anyMessageCanBeShownAndAnswered()
{
    QFETCH(QString, Text);
    QString Shown;
    Modal::WhenShown([&](QWidget *Window) {
        // grab() forces the window to paint, so the heavy text is drawn before the answer is
        // given.
        Window->grab();
        Shown = Modal::TextOf(Window);
        Modal::ClickButton(QStringLiteral("Oui"))(Window);
    });
    QCOMPARE(MessageDialog(Text, 3, 3, 0), 6);
    QString Expected = Text;
    // CRLF must be replaced first, so each pair becomes one newline rather than two; lone CRs are
    // replaced afterwards.
    Expected.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QCOMPARE(Shown, Expected);
}

void TestMessageDialog::entryPointsForwardToTheDialog()
{
    QStringList InfoButtons;
    QString InfoText;
    Modal::WhenShown([&](QWidget *Window) {
        InfoButtons = VisibleButtons(Window);
        InfoText = Modal::TextOf(Window);
        Modal::CloseWindow()(Window);
    });
    // InfoBox is expected to show a plain message with OK alone, and a close request is enough to
    // return from it.
    InfoBox(QStringLiteral("Clé de registre absente"));
    QCOMPARE(InfoButtons, QStringList{QStringLiteral("OK@145")});
    QCOMPARE(InfoText, QStringLiteral("Clé de registre absente"));

    QStringList QuestionButtons;
    Modal::WhenShown([&](QWidget *Window) {
        QuestionButtons = VisibleButtons(Window);
        Modal::ClickButton(QStringLiteral("Non"))(Window);
    });
    QCOMPARE(QuestionBox(QStringLiteral("Confirmer ?"), 3, 3, 0), 7);
    QCOMPARE(QuestionButtons, (QStringList{QStringLiteral("Oui@12"), QStringLiteral("Non@96")}));

    Modal::WhenShown(Modal::ClickButton(QStringLiteral("Annuler")));
    // The button set 12 offers "Annuler", which QuestionBox is expected to pass back as 2.
    QCOMPARE(QuestionBox(QStringLiteral("Continuer ?"), 1, 12, 42), 2);
}

QTEST_MAIN(TestMessageDialog)
#include "tst_dialogs_message.moc"
