// The message dialog as a window manager frames it, on a virtual X screen
// (run through with-window-manager): what the user can do with the frame,
// and where the refusal of a question opens.

#include "FormShowMessage.h"

#include "support/Modal.h"

#include <QLabel>
#include <QProcess>
#include <QTest>

namespace {

// The actions the window manager offers on a window (_NET_WM_ALLOWED_ACTIONS).
QString AllowedActions(const QWidget *Window)
{
    QProcess Xprop;
    Xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(Window->winId()),
                                          QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    if (!Xprop.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(Xprop.readAllStandardOutput());
}

} // namespace

class TestDialogFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen with a window manager");
    }

    void questionHasAFixedFrameWithACloseButton()
    {
        std::unique_ptr<TShowMessageForm> Form(TShowMessageForm::CreateWithButtons(nullptr, 3));
        Form->SetMessage(QStringLiteral("Confirmez vous la modification ?"));
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QString Actions;
        QTRY_VERIFY((Actions = AllowedActions(Form.get())).contains(QLatin1String("_NET_WM_ACTION_CLOSE")));
        // This manager keeps minimising in its own window menu whatever a
        // window asks; the frame's buttons follow the window flags, checked offscreen.
        QVERIFY2(!Actions.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE")), qPrintable(Actions));
        QVERIFY2(!Actions.contains(QLatin1String("_NET_WM_ACTION_RESIZE")), qPrintable(Actions));
        QCOMPARE(Form->size(), QSize(390, 207));
    }

    void refusalLeavesTheQuestionReadable()
    {
        QRect Question;
        QRect Refusal;
        Modal::WhenShown([&](QWidget *Asked) {
            Modal::WhenShown([&](QWidget *Message) {
                QTRY_VERIFY(Message->frameGeometry() != Message->geometry()); // framed by the window manager
                QTest::qWait(200);
                const auto *Label = static_cast<TShowMessageForm *>(Asked)->SkinLabel1();
                Question = QRect(Label->mapToGlobal(QPoint(0, 0)), Label->size());
                Refusal = Message->frameGeometry();
                Modal::ClickButton(QStringLiteral("OK"))(Message);
            });
            Modal::CloseWindow()(Asked);
            Modal::ClickButton(QStringLiteral("Oui"))(Asked);
        });
        QCOMPARE(MessageDialog(QStringLiteral("Confirmez vous la modification ?"), 3, 3, 0), 6);
        QVERIFY(Question.isValid());
        QVERIFY2(!Refusal.intersects(Question), qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                                                               .arg(Refusal.x()).arg(Refusal.y())
                                                               .arg(Refusal.width()).arg(Refusal.height())
                                                               .arg(Question.x()).arg(Question.y())
                                                               .arg(Question.width()).arg(Question.height())));
    }
};

QTEST_MAIN(TestDialogFrame)
#include "tst_dialogs_frame.moc"
