// The CAP, NUM and SCRL panes of the status bar on a real X server: each shows its text
// while its lock key is on and greys it while the key is off, following the keys as they
// are pressed (with xdotool, as a person would press them), whichever window has the
// keyboard.
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "afxres.h"
#include "shell_session.h"

class LockKeysTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

    static void Press(const QString &key) {
        QCOMPARE(QProcess::execute("xdotool", {"key", key}), 0);
    }

    // Many keyboard maps (a bare X server's among them) give Scroll_Lock no modifier to
    // lock, so the key lights nothing; desktops that use it map it to a free one. Done
    // here to the virtual server's map with xkbcomp. False when that cannot be done.
    bool GiveScrollLockAModifier() {
        const QString display = qEnvironmentVariable("DISPLAY");
        QProcess dump;
        dump.start("xkbcomp", {"-xkb", display, "-"});
        if (!dump.waitForFinished(30000) || dump.exitCode() != 0) {
            return false;
        }
        QString map = QString::fromLocal8Bit(dump.readAllStandardOutput());
        if (map.contains("<SCLK> }")) {
            return true; // mapped already
        }
        const qsizetype at = map.indexOf("modifier_map ");
        if (at < 0 || map.contains("modifier_map Mod3")) {
            return false;
        }
        map.insert(at, "modifier_map Mod3 { <SCLK> };\n    ");
        QFile file(m_settings.filePath("keymap.xkb"));
        if (!file.open(QIODevice::WriteOnly) || file.write(map.toLocal8Bit()) < 0) {
            return false;
        }
        file.close();
        return QProcess::execute("xkbcomp", {"-w", "0", file.fileName(), display}) == 0;
    }

  private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        }
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
            QSKIP("xdotool is not installed");
        }
    }

    void panesFollowTheKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("pane");
        QTest::newRow("Caps Lock") << "Caps_Lock" << 1;
        QTest::newRow("Num Lock") << "Num_Lock" << 2;
        QTest::newRow("Scroll Lock") << "Scroll_Lock" << 3;
    }

    void panesFollowTheKeys() {
        QFETCH(QString, key);
        QFETCH(int, pane);
        if (key == "Scroll_Lock" && !GiveScrollLockAModifier()) {
            QSKIP("this keyboard map gives Scroll Lock nothing to lock, and xkbcomp cannot "
                  "change it");
        }
        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(session.frame));
        QLabel *label = session.frame->m_wndStatusBar.GetPane(pane);
        QVERIFY(label);
        const auto states = [&] {
            QList<bool> enabled;
            for (int i = 1; i <= 3; ++i) {
                enabled << session.frame->m_wndStatusBar.GetPane(i)->isEnabled();
            }
            return enabled;
        };
        const QList<bool> before = states();
        QList<bool> toggled = before;
        toggled[pane - 1] = !toggled[pane - 1];
        Press(key);
        // Only this key's pane changes, and it keeps its place and text.
        QTRY_COMPARE(states(), toggled);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringList({"CAP", "NUM", "SCRL"})[pane - 1]);
        Press(key);
        QTRY_COMPARE(states(), before);
    }
};

QTEST_MAIN(LockKeysTest)
#include "lock_keys_test.moc"
