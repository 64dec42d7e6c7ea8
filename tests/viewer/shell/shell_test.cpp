// GUI tests of the viewer's shell on the offscreen platform: start-up, the state of every
// command with and without a document, keys, menus, recent files, window commands, the
// Open dialog, routing and the About box.
#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "about_dlg.h"
#include "open_image_dialog.h"
#include "resource.h"
#include "shell_session.h"

namespace {

QStringList MenuTitles(CMDIFrameWnd *frame) {
    QStringList titles;
    for (QAction *action : frame->menuBar()->actions()) {
        titles << action->text();
    }
    return titles;
}

QStringList ItemTexts(QMenu *menu) {
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isVisible()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
    }
    return texts;
}

QMenu *ShownMenu(CMDIFrameWnd *frame, const QString &title) {
    for (QMenu *menu : frame->GetMenus(frame->GetShownMenuResource())) {
        if (menu->title() == title) {
            frame->UpdateMenu(menu);
            return menu;
        }
    }
    return nullptr;
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_settings;
    QTemporaryDir m_files;

    // A small real image file, so that it opens whatever the loader checks.
    QString MakeImage(const QString &name) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = m_files.filePath(name);
        image.save(path, "PNG");
        return path;
    }

  private slots:
    void initTestCase() {
        QVERIFY(m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        SetOpenImageDialogRunner([](QFileDialog &) { return QString(); });
    }

    void init() { QSettings("Local AppWizard-Generated Applications", "Trimora DEMO").clear(); }

    void startsWithNoDocument() {
        ShellSession session;
        QVERIFY(session.started);
        QVERIFY(session.frame);
        QVERIFY(session.Documents().empty());
        QCOMPARE(session.frame->windowTitle(), QStringLiteral("Trimora DEMO"));
        QCOMPARE(MenuTitles(session.frame), (QStringList{"&File", "&View", "&Help"}));
        QCOMPARE(ItemTexts(ShownMenu(session.frame, "&File")),
                 (QStringList{"&Open...\tCtrl+O", "-", "Recent File", "-", "E&xit"}));
        QCOMPARE(session.frame->GetMessageText(), QStringLiteral("Ready"));
    }

    void commandStates_data() {
        QTest::addColumn<UINT>("command");
        QTest::addColumn<bool>("withoutDocument");
        QTest::addColumn<bool>("withEmptyDocument");
        QTest::newRow("New") << ID_FILE_NEW << true << true;
        QTest::newRow("Open") << ID_FILE_OPEN << true << true;
        QTest::newRow("Close") << ID_FILE_CLOSE << false << true;
        QTest::newRow("Save") << ID_FILE_SAVE << false << true;
        QTest::newRow("Save As") << ID_FILE_SAVE_AS << false << true;
        QTest::newRow("Print") << ID_FILE_PRINT << false << true;
        QTest::newRow("Recent file 1") << ID_FILE_MRU_FILE1 << false << false;
        QTest::newRow("Exit") << ID_APP_EXIT << true << true;
        QTest::newRow("Copy") << ID_EDIT_COPY << false << false;
        QTest::newRow("Paste") << ID_EDIT_PASTE << false << false;
        QTest::newRow("Cut") << ID_EDIT_CUT << false << false;
        QTest::newRow("Undo") << ID_EDIT_UNDO << false << false;
        QTest::newRow("Toolbar") << ID_VIEW_TOOLBAR << true << true;
        QTest::newRow("Status Bar") << ID_VIEW_STATUS_BAR << true << true;
        QTest::newRow("Decrease Color Depth") << ID_DECREASE_COLOR_DEPTH << false << false;
        QTest::newRow("Remove Borders") << ID_REMOVE_BORDERS << false << false;
        QTest::newRow("New Window") << ID_WINDOW_NEW << false << true;
        QTest::newRow("Cascade") << ID_WINDOW_CASCADE << false << true;
        QTest::newRow("Tile") << ID_WINDOW_TILE_HORZ << false << true;
        QTest::newRow("Arrange Icons") << ID_WINDOW_ARRANGE << false << true;
        QTest::newRow("About") << ID_APP_ABOUT << true << true;
        QTest::newRow("Next pane") << ID_NEXT_PANE << false << false;
        QTest::newRow("Previous pane") << ID_PREV_PANE << false << false;
    }

    void commandStates() {
        QFETCH(UINT, command);
        QFETCH(bool, withoutDocument);
        QFETCH(bool, withEmptyDocument);
        ShellSession session;
        session.frame->OnIdleUpdateCmdUI();
        QCOMPARE(session.frame->IsCommandEnabled(command), withoutDocument);
        if (command < ID_FILE_MRU_FILE1 || command > ID_FILE_MRU_LAST) {
            QCOMPARE(session.frame->GetCommandAction(command)->isEnabled(), withoutDocument);
        }
        QVERIFY(session.frame->SendCommand(ID_FILE_NEW)); // Ctrl+N: an empty document
        QCOMPARE(session.Documents().size(), size_t{1});
        session.frame->OnIdleUpdateCmdUI();
        QCOMPARE(session.frame->IsCommandEnabled(command), withEmptyDocument);
        if (command < ID_FILE_MRU_FILE1 || command > ID_FILE_MRU_LAST) {
            QCOMPARE(session.frame->GetCommandAction(command)->isEnabled(), withEmptyDocument);
        }
    }

    void toolbarButtonsAndStatusPanes() {
        ShellSession session;
        QToolBar *toolBar = qobject_cast<QToolBar *>(session.frame->m_wndToolBar.GetWidget());
        QVERIFY(toolBar);
        QStringList buttons;
        for (QAction *action : toolBar->actions()) {
            buttons << (action->isSeparator() ? QStringLiteral("-") : action->toolTip());
            if (!action->isSeparator()) {
                QVERIFY2(!action->icon().isNull(), qPrintable(action->toolTip()));
            }
        }
        QCOMPARE(buttons, (QStringList{"Open", "Save", "-", "Cut", "Copy", "Paste", "-", "Print",
                                       "-", "About"}));
        QCOMPARE(session.frame->GetCommandAction(ID_FILE_OPEN)->statusTip(),
                 QStringLiteral("Open an existing document"));
        QVERIFY(toolBar->isMovable());
        QVERIFY(toolBar->isFloatable());
        QCOMPARE(toolBar->allowedAreas(), Qt::AllToolBarAreas);
        QStringList panes;
        for (int i = 0; i < 4; ++i) {
            panes << session.frame->m_wndStatusBar.GetPane(i)->text();
        }
        QCOMPARE(panes, (QStringList{"Ready", "CAP", "NUM", "SCRL"}));
    }

    void viewMenuShowsAndHidesBars_data() {
        QTest::addColumn<UINT>("command");
        QTest::newRow("toolbar") << ID_VIEW_TOOLBAR;
        QTest::newRow("status bar") << ID_VIEW_STATUS_BAR;
    }

    void viewMenuShowsAndHidesBars() {
        QFETCH(UINT, command);
        ShellSession session;
        session.frame->show();
        CControlBar *bar = session.frame->GetControlBar(command);
        QVERIFY(bar);
        QAction *item = session.frame->GetCommandAction(command);
        session.frame->OnIdleUpdateCmdUI();
        QVERIFY(bar->IsVisible());
        QVERIFY(item->isChecked());
        item->trigger();
        QVERIFY(!bar->IsVisible());
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(bar->IsVisible());
        QVERIFY(item->isChecked());
    }

    void keysThatMustDoNothing_data() {
        QTest::addColumn<QKeySequence>("keys");
        for (const char *keys : {"Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+Z", "Alt+Backspace",
                                 "Shift+Del", "Ctrl+Ins", "Shift+Ins", "F6", "Shift+F6"}) {
            QTest::newRow(keys) << QKeySequence(QString::fromLatin1(keys));
        }
    }

    void keysThatMustDoNothing() {
        QFETCH(QKeySequence, keys);
        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(session.frame));
        session.frame->SendCommand(ID_FILE_NEW);
        const CDocument *doc = session.Documents().front();
        QTest::keySequence(session.frame, keys);
        QCOMPARE(session.Documents().size(), size_t{1});
        QCOMPARE(session.Documents().front(), doc);
        QVERIFY(session.messages.isEmpty());
    }

    void ctrlNNumbersUntitledDocuments() {
        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(session.frame));
        QTest::keySequence(session.frame, QKeySequence("Ctrl+N"));
        QTest::keySequence(session.frame, QKeySequence("Ctrl+N"));
        QCOMPARE(session.Documents().size(), size_t{2});
        QCOMPARE(session.Documents()[0]->GetTitle(), QStringLiteral("TrimoraDEMO1"));
        QCOMPARE(session.Documents()[1]->GetTitle(), QStringLiteral("TrimoraDEMO2"));
        QCOMPARE(session.frame->windowTitle(), QStringLiteral("Trimora DEMO - TrimoraDEMO2"));
    }

    void ctrlPWithoutDocumentDoesNothing() {
        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(session.frame));
        QTest::keySequence(session.frame, QKeySequence("Ctrl+P"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(session.Documents().empty());
    }

    void menusSwitchWithActiveDocumentWindow() {
        ShellSession session;
        session.frame->show();
        const QStringList noDocument{"&File", "&View", "&Help"};
        const QStringList document{"&File",          "&Edit",   "&View", "Color",
                                   "Remove Borders", "&Window", "&Help"};
        QCOMPARE(MenuTitles(session.frame), noDocument);
        session.frame->SendCommand(ID_FILE_NEW);
        QCOMPARE(MenuTitles(session.frame), document);
        QCOMPARE(ItemTexts(ShownMenu(session.frame, "&File")),
                 (QStringList{"&Open...\tCtrl+O", "&Close", "&Save\tCtrl+S", "Save &As...", "-",
                              "Recent File", "-", "E&xit"}));
        QVERIFY(session.frame->SendCommand(ID_FILE_CLOSE));
        session.Flush();
        QVERIFY(session.Documents().empty());
        QCOMPARE(MenuTitles(session.frame), noDocument);
    }

    void recentFilesSurviveRestartCappedAtFour() {
        QStringList paths;
        for (int i = 1; i <= 5; ++i) {
            paths << MakeImage(QStringLiteral("page%1.png").arg(i));
        }
        {
            ShellSession first;
            for (const QString &path : paths) {
                QVERIFY(first.app->OpenDocumentFile(QFile::encodeName(path).constData()));
            }
        }
        ShellSession second;
        CRecentFileList *recent = second.app->GetRecentFileList();
        QCOMPARE(recent->GetCount(), 4);
        QCOMPARE(ItemTexts(ShownMenu(second.frame, "&File")),
                 (QStringList{"&Open...\tCtrl+O", "-", "&1 page5.png", "&2 page4.png",
                              "&3 page3.png", "&4 page2.png", "-", "E&xit"}));
        QVERIFY(second.frame->IsCommandEnabled(ID_FILE_MRU_FILE1));
        QVERIFY(second.frame->SendCommand(ID_FILE_MRU_FILE1 + 2));
        QCOMPARE(second.Documents().size(), size_t{1});
        QCOMPARE(second.Documents().front()->GetTitle(), QStringLiteral("page3.png"));
        // The file just opened moves to the top of the list.
        QCOMPARE(recent->GetDisplayName(0), QStringLiteral("&1 page3.png"));
    }

    void recentFileThatVanishedIsDropped() {
        const QString kept = MakeImage(QStringLiteral("kept.png"));
        const QString gone = MakeImage(QStringLiteral("gone.png"));
        {
            ShellSession first;
            QVERIFY(first.app->OpenDocumentFile(QFile::encodeName(kept).constData()));
            QVERIFY(first.app->OpenDocumentFile(QFile::encodeName(gone).constData()));
        }
        QVERIFY(QFile::remove(gone));
        ShellSession second;
        CRecentFileList *recent = second.app->GetRecentFileList();
        QCOMPARE(recent->GetCount(), 2);
        QVERIFY(second.frame->SendCommand(ID_FILE_MRU_FILE1)); // gone.png, the newest
        QVERIFY(second.Documents().empty());
        QCOMPARE(second.messages.size(), 1);
        QVERIFY(second.messages.front().contains(QStringLiteral("gone.png")));
        QCOMPARE(recent->GetCount(), 1);
        QCOMPARE(recent->GetDisplayName(0), QStringLiteral("&1 kept.png"));
    }

    void newWindowCascadeTileAndClosing() {
        ShellSession session;
        session.frame->resize(800, 600);
        session.frame->show();
        session.frame->SendCommand(ID_FILE_NEW);
        CDocument *doc = session.Documents().front();
        QVERIFY(session.frame->SendCommand(ID_WINDOW_NEW));
        std::vector<CMDIChildWnd *> children = session.frame->GetChildFrames();
        QCOMPARE(children.size(), size_t{2});
        QCOMPARE(doc->GetViews().size(), size_t{2});
        QCOMPARE(children[0]->windowTitle(), QStringLiteral("TrimoraDEMO1:1"));
        QCOMPARE(children[1]->windowTitle(), QStringLiteral("TrimoraDEMO1:2"));

        QVERIFY(session.frame->SendCommand(ID_WINDOW_CASCADE));
        QVERIFY(children[0]->geometry().topLeft() != children[1]->geometry().topLeft());
        QVERIFY(children[0]->geometry().intersects(children[1]->geometry()));

        QVERIFY(session.frame->SendCommand(ID_WINDOW_TILE_HORZ));
        const QRect area = session.frame->GetMdiArea()->viewport()->rect();
        QCOMPARE(children[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
        QCOMPARE(children[1]->geometry().top(), area.height() / 2);
        QCOMPARE(children[1]->geometry().bottom(), area.bottom());
        QVERIFY(!children[0]->geometry().intersects(children[1]->geometry()));

        QVERIFY(session.frame->SendCommand(ID_WINDOW_ARRANGE));

        // Closing one of two windows keeps the document; closing the last ends it.
        children[1]->close();
        session.Flush();
        QCOMPARE(session.Documents().size(), size_t{1});
        QCOMPARE(session.frame->GetChildFrames().size(), size_t{1});
        QCOMPARE(session.frame->GetChildFrames().front()->windowTitle(),
                 QStringLiteral("TrimoraDEMO1"));
        session.frame->GetChildFrames().front()->close();
        session.Flush();
        QVERIFY(session.Documents().empty());
        QVERIFY(session.frame->GetChildFrames().empty());
    }

    // Window > Cascade through the menu: every window's caption stays in sight, none of
    // the windows in front of it covers any of it, and the active window is in front.
    void cascadeLeavesEveryCaptionInSight() {
        ShellSession session;
        session.frame->resize(900, 700);
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(session.frame));
        const QSize sizes[] = {{300, 200}, {120, 80}, {500, 400}, {60, 40}, {250, 300}};
        int n = 0;
        for (const QSize size : sizes) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            const QString path = m_files.filePath(QStringLiteral("cascade-%1.png").arg(n++));
            QVERIFY(image.save(path, "PNG"));
            QVERIFY(session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
        }
        // Scattered, one maximised, the second one active.
        std::vector<CMDIChildWnd *> children = session.frame->GetChildFrames();
        children[0]->move(200, 150);
        children[3]->showMaximized();
        session.frame->MDIActivate(children[1]);
        QMenu *windowMenu = ShownMenu(session.frame, "&Window");
        QAction *cascade = nullptr;
        for (QAction *action : windowMenu->actions()) {
            cascade = action->text() == "&Cascade" ? action : cascade;
        }
        QVERIFY(cascade && cascade->isEnabled());
        cascade->trigger();

        const QList<QMdiSubWindow *> stacked =
            session.frame->GetMdiArea()->subWindowList(QMdiArea::StackingOrder);
        QCOMPARE(stacked.size(), 5);
        QCOMPARE(stacked.back(), children[1]);
        QCOMPARE(session.ActiveChild(), children[1]);
        const QRect area = session.frame->GetMdiArea()->viewport()->rect();
        for (int i = 0; i < stacked.size(); ++i) {
            QMdiSubWindow *window = stacked[i];
            QVERIFY(!window->isMaximized());
            QVERIFY(area.contains(window->geometry()));
            // The caption: the strip above the window's contents.
            const int captionHeight = window->widget()->geometry().top();
            QVERIFY(captionHeight > 0);
            const QRect caption(window->geometry().topLeft(),
                                QSize(window->width(), captionHeight));
            for (int j = i + 1; j < stacked.size(); ++j) {
                QVERIFY2(!stacked[j]->geometry().intersects(caption),
                         qPrintable(window->windowTitle() + " under " + stacked[j]->windowTitle()));
            }
        }
    }

    // The document window's system menu (Restore, Move, Size, ...) puts each item's prompt
    // in the status bar while it is highlighted, by the mouse or the keys, and "Ready"
    // again when it closes.
    void systemMenuPromptsReachTheStatusBar() {
        ShellSession session;
        session.frame->resize(800, 600);
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(session.frame));
        QVERIFY(
            session.app->OpenDocumentFile(QFile::encodeName(MakeImage("menu.png")).constData()));
        CMDIChildWnd *child = session.ActiveChild();
        QMenu *menu = child->systemMenu();
        QVERIFY(menu);
        const QMap<QString, QString> prompts = {
            {"Restore", "Restore the window to normal size"},
            {"Move", "Change the window position"},
            {"Size", "Change the window size"},
            {"Minimize", "Reduce the window to an icon"},
            {"Maximize", "Enlarge the window to full size"},
            {"Close", "Close the active window and prompts to save the documents"},
            {"Next", "Switch to the next document window"},
        };
        QStringList items;
        for (QAction *action : menu->actions()) {
            items << action->text().remove('&').section('\t', 0, 0);
        }
        for (const QString &item : prompts.keys()) {
            QVERIFY2(items.contains(item), qPrintable(items.join(", ")));
        }
        child->showSystemMenu();
        QTRY_VERIFY(menu->isVisible());
        // Down through the menu with the keys: each enabled item's prompt shows in turn.
        QStringList seen;
        for (int i = 0; i < menu->actions().size(); ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
            QAction *current = menu->activeAction();
            QVERIFY(current);
            const QString item = current->text().remove('&').section('\t', 0, 0);
            if (prompts.contains(item)) {
                QTRY_COMPARE(session.frame->GetMessageText(), prompts[item]);
                seen << item;
            }
        }
        QVERIFY2(seen.size() >= 5, qPrintable(seen.join(", ")));
        // With the mouse on one item.
        QAction *size = nullptr;
        for (QAction *action : menu->actions()) {
            size = action->text().remove('&') == "Size" ? action : size;
        }
        QTest::mouseMove(menu, menu->actionGeometry(size).center());
        QTRY_COMPARE(session.frame->GetMessageText(), prompts["Size"]);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QTRY_COMPARE(session.frame->GetMessageText(), QStringLiteral("Ready"));
    }

    // Without X11 (here the offscreen platform) the lock keys' state cannot be known: the
    // panes show their text greyed, as while the keys are off.
    void lockKeyPanesAreGreyWhereTheStateIsUnknown() {
        ShellSession session;
        session.frame->show();
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(!session.frame->m_wndStatusBar.GetPane(i)->isEnabled());
        }
    }

    void windowMenuListsAndActivatesWindows() {
        ShellSession session;
        session.frame->show();
        session.frame->SendCommand(ID_FILE_NEW);
        session.frame->SendCommand(ID_FILE_NEW);
        QMenu *windowMenu = ShownMenu(session.frame, "&Window");
        const QStringList items = ItemTexts(windowMenu);
        QCOMPARE(items.mid(items.size() - 3),
                 (QStringList{"-", "&1 TrimoraDEMO1", "&2 TrimoraDEMO2"}));
        windowMenu->actions().at(windowMenu->actions().size() - 2)->trigger();
        QCOMPARE(session.ActiveChild()->GetActiveDocument()->GetTitle(),
                 QStringLiteral("TrimoraDEMO1"));
    }

    // Ctrl+F6 and Ctrl+Shift+F6 go round the document windows, Ctrl+F4 closes the active
    // one with its document.
    void documentWindowKeys() {
        ShellSession session;
        session.frame->show();
        session.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(session.frame));
        for (int i = 0; i < 3; ++i) {
            session.frame->SendCommand(ID_FILE_NEW);
        }
        const std::vector<CMDIChildWnd *> children = session.frame->GetChildFrames();
        QCOMPARE(session.ActiveChild(), children[2]);
        QWidget *focus =
            QApplication::focusWidget() ? QApplication::focusWidget() : session.frame.data();
        QTest::keyClick(focus, Qt::Key_F6, Qt::ControlModifier);
        QTRY_VERIFY(session.ActiveChild() != children[2]);
        const CMDIChildWnd *next = session.ActiveChild();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(session.ActiveChild(), children[2]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
        QTRY_COMPARE(session.ActiveChild(), next);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(session.Documents().size(), size_t{2});
        session.Flush();
        const std::vector<CMDIChildWnd *> left = session.frame->GetChildFrames();
        QCOMPARE(left.size(), size_t{2});
        QVERIFY(std::find(left.begin(), left.end(), next) == left.end());
    }

    void openDialogObject() {
        std::unique_ptr<QFileDialog> dialog = CreateOpenImageDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Open image file"));
        QCOMPARE(dialog->parentWidget(), nullptr);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
        const QStringList expected{"All Files (*.*)",
                                   "Windows Bitmap (*.bmp)",
                                   "JPEG - JFIF Compliant (*.jpg)",
                                   "Tagged Image Format TIFF (*.tif;*.tiff)",
                                   "Portable Network Graphics PNG (*.png)",
                                   "Truevision TARGA TGA (*.tga)",
                                   "ZSoft Paintbrush (*.pcx)",
                                   "Kodak Photo CD (*.pcd)",
                                   "Portable Bitmap (*.pbm)",
                                   "Portable Graymap (*.pgm)",
                                   "Portable PixelMap (*.ppm)",
                                   "Scanned PDF (*.pdf)"};
        QCOMPARE(OpenImageFilterDescriptions(), expected);
        QCOMPARE(dialog->nameFilters().size(), 12);
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("All Files (*.*)"));
        // The dialog shows the descriptions; the patterns it filters by are the same files.
        QVERIFY(dialog->nameFilters()[3].endsWith(QStringLiteral("(*.tif *.TIF *.tiff *.TIFF)")));
    }

    // "All Files (*.*)" lists every file, those without a dot in their name too; a file
    // type lists its own extension only.
    void openDialogListsFiles_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("All Files")
            << 0 << QStringList{"README", "book.pdf", "notes.txt", "scan.png"};
        QTest::newRow("PNG") << 4 << QStringList{"scan.png"};
        QTest::newRow("Scanned PDF") << 11 << QStringList{"book.pdf"};
    }

    void openDialogListsFiles() {
        QFETCH(int, filter);
        QFETCH(QStringList, shown);
        QTemporaryDir folder;
        for (const char *name : {"README", "notes.txt", "scan.png", "book.pdf"}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        std::unique_ptr<QFileDialog> dialog = CreateOpenImageDialog();
        dialog->setDirectory(folder.path());
        dialog->selectNameFilter(dialog->nameFilters().at(filter));
        dialog->show();
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(list);
        const auto listed = [&] {
            QStringList names;
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row) {
                names << list->model()->index(row, 0, root).data().toString();
            }
            names.sort();
            return names;
        };
        QTRY_COMPARE(listed(), shown);
    }

    void openGoesToDocumentWhileItsWindowIsActive() {
        ShellSession session;
        AFX_CMDHANDLERINFO info;
        QVERIFY(session.frame->OnCmdMsg(ID_FILE_OPEN, CommandCode::Command, nullptr, &info));
        QCOMPARE(info.pTarget, static_cast<CCmdTarget *>(session.frame.data()));

        session.frame->SendCommand(ID_FILE_NEW);
        CDocument *doc = session.Documents().front();
        QVERIFY(session.frame->OnCmdMsg(ID_FILE_OPEN, CommandCode::Command, nullptr, &info));
        QCOMPARE(info.pTarget, static_cast<CCmdTarget *>(doc));

        // Both handlers show the same dialog and open what it returns.
        const QString path = MakeImage(QStringLiteral("routed.png"));
        QStringList titles;
        SetOpenImageDialogRunner([&](QFileDialog &dialog) {
            titles << dialog.windowTitle();
            return path;
        });
        QVERIFY(session.frame->SendCommand(ID_FILE_OPEN));
        SetOpenImageDialogRunner([](QFileDialog &) { return QString(); });
        QCOMPARE(titles, QStringList{"Open image file"});
        QCOMPARE(session.Documents().size(), size_t{2});
        QCOMPARE(session.Documents()[1]->GetTitle(), QStringLiteral("routed.png"));
    }

    void cancellingOpenChangesNothing() {
        ShellSession session;
        QVERIFY(session.frame->SendCommand(ID_FILE_OPEN));
        QVERIFY(session.Documents().empty());
        QVERIFY(session.messages.isEmpty());
    }

    void openingAnOpenFileActivatesItsWindow() {
        ShellSession session;
        session.frame->show();
        const QString path = MakeImage(QStringLiteral("twice.png"));
        const QString linked = m_files.filePath(QStringLiteral("link.png"));
        QVERIFY(QFile::link(path, linked));
        CDocument *first = session.app->OpenDocumentFile(QFile::encodeName(path).constData());
        QVERIFY(first);
        session.frame->SendCommand(ID_FILE_NEW);
        QVERIFY(session.ActiveChild()->GetActiveDocument() != first);
        const QString roundabout = m_files.path() + QStringLiteral("/./link.png");
        QCOMPARE(session.app->OpenDocumentFile(QFile::encodeName(roundabout).constData()), first);
        QCOMPARE(session.Documents().size(), size_t{2});
        QCOMPARE(session.ActiveChild()->GetActiveDocument(), first);
    }

    void commandLineOpensFile() {
        const QString path = MakeImage(QStringLiteral("argument.png"));
        ShellSession session({path});
        QVERIFY(session.started);
        QCOMPARE(session.Documents().size(), size_t{1});
        QCOMPARE(session.frame->windowTitle(), QStringLiteral("Trimora DEMO - argument.png"));
    }

    void commandLineFileThatFailsEndsStartUp() {
        ShellSession session({m_files.filePath(QStringLiteral("missing.png"))});
        QVERIFY(!session.started);
        QCOMPARE(session.app->m_nExitCode, 1);
        QCOMPARE(session.messages.size(), 1);
        QVERIFY(session.Documents().empty());
    }

    void droppedFilesOpen() {
        ShellSession session;
        session.frame->show();
        const QString path = MakeImage(QStringLiteral("dropped.png"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(session.frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(session.frame, &drop);
        QCOMPARE(session.Documents().size(), size_t{1});
        QCOMPARE(session.Documents().front()->GetTitle(), QStringLiteral("dropped.png"));
    }

    void aboutBox() {
        ShellSession session;
        CAboutDlg about;
        QDialog *dialog = about.CreateDialogWidget();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("About Trimora Demo"));
        QCOMPARE(dialog->parentWidget(), session.frame.data());
        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->text().isEmpty()) {
                texts << label->text();
            } else {
                QVERIFY(!label->pixmap().isNull()); // the application icon
            }
        }
        QCOMPARE(texts, QStringList{"Trimora Demo Version 1.0"});
        QPushButton *ok = dialog->findChild<QPushButton *>();
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        QTimer::singleShot(0, ok, &QPushButton::click);
        QCOMPARE(about.DoModal(), IDOK);
    }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
