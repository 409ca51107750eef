#include "MainMenu.h"

#include "Unit1.h"
#include "player_clock.h"
#include "version.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

template <typename Handler>
QAction* addItem(QMenu* menu, const QString& text, const QKeySequence& key, TForm1* form,
                 Handler handler) {
    QAction* action = menu->addAction(text);
    action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, form, handler);
    return action;
}

QString withoutMnemonic(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)"))).remove(QChar(0x2026));
}

} // namespace

MenuActions addMainMenu(TForm1* form) {
    QMenuBar* bar = form->menuBar();
    MenuActions actions{};
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    actions.newImage = addItem(file, QStringLiteral("&New credits image\u2026"), QKeySequence::New,
                               form, &TForm1::NewCreditsImage);
    actions.open = addItem(file, QStringLiteral("&Open\u2026"), QKeySequence::Open, form,
                           &TForm1::OpenCreditsImage);
    actions.startSample = addItem(file, QStringLiteral("Start from the &sample\u2026"), {}, form,
                                  &TForm1::StartFromSample);
    actions.reload = addItem(file, QStringLiteral("&Reload"), QKeySequence(Qt::Key_F5), form,
                             &TForm1::ReloadCreditsImage);
    actions.exportPreview =
        addItem(file, QStringLiteral("&Export preview\u2026"), QKeySequence(Qt::CTRL | Qt::Key_E),
                form, &TForm1::ExportPreview);
    actions.compare = addItem(file, QStringLiteral("&Compare with a screenshot\u2026"), {}, form,
                              &TForm1::CompareWithScreenshot);
    actions.savePalette = addItem(file, QStringLiteral("Save the target &palette\u2026"), {}, form,
                                  &TForm1::SaveTargetPalette);
    file->addSeparator();
    // Ctrl+Q wherever the system names no key of its own for quitting, as on Windows.
    actions.quit = addItem(file, QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), form,
                           &QWidget::close);
    actions.quit->setMenuRole(QAction::QuitRole);
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    actions.reloadOnSave = view->addAction(QStringLiteral("Reload on &save"));
    actions.reloadOnSave->setCheckable(true);
    actions.reloadOnSave->setChecked(true);
    QObject::connect(actions.reloadOnSave, &QAction::toggled, form, &TForm1::ReloadOnSave);
    actions.play = addItem(view, QStringLiteral("&Play"), QKeySequence(Qt::CTRL | Qt::Key_P), form,
                           &TForm1::Play);
    actions.texture = addItem(view, QStringLiteral("&Texture"), QKeySequence(Qt::CTRL | Qt::Key_T),
                              form, &TForm1::ShowTexture);
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    actions.shortcuts =
        addItem(help, QStringLiteral("&Keyboard shortcuts"), QKeySequence(Qt::Key_F1), form,
                [form] { showKeyboardShortcuts(form); });
    actions.about =
        addItem(help, QStringLiteral("&About invmap"), {}, form, [form] { showAbout(form); });
    actions.about->setMenuRole(QAction::AboutRole);
    return actions;
}

void showKeyboardShortcuts(QMainWindow* window) {
    QString rows;
    const auto row = [&rows](const QString& key, const QString& what) {
        rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(key.toHtmlEscaped(), what.toHtmlEscaped());
    };
    for (const QAction* menu : window->menuBar()->actions())
        for (const QAction* action : menu->menu()->actions())
            if (!action->shortcut().isEmpty())
                row(action->shortcut().toString(QKeySequence::NativeText),
                    withoutMnemonic(action->text()));
    row(QStringLiteral("Alt+letter"), QStringLiteral("Opens the menu of that underlined letter"));
    row(QStringLiteral("Tab, Shift+Tab"), QStringLiteral("The next or the previous control"));
    row(QStringLiteral("Return, Space"), QStringLiteral("Presses the focused button"));
    row(QStringLiteral("In the player:"), {});
    for (const KeyMeaning& key : PlayerKeyMeanings)
        row(QString::fromUtf8(key.keys), QString::fromUtf8(key.meaning));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Keyboard shortcuts"),
                    QStringLiteral("<table cellspacing=\"4\">%1</table>").arg(rows),
                    QMessageBox::Close, window);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void showAbout(QWidget* parent) {
    QMessageBox::about(parent, QStringLiteral("About invmap"),
                       QStringLiteral("<p><b>invmap %1</b></p><p>Prepares the lookup tables of "
                                      "the plane-inversion texture effect and previews it.</p>"
                                      "<p>%2</p><p>%3</p>")
                           .arg(QLatin1String(INVMAP_VERSION),
                                QString::fromUtf8(INVMAP_COPYRIGHT_AND_LICENCE)
                                    .toHtmlEscaped()
                                    .trimmed()
                                    .replace(QLatin1Char('\n'), QStringLiteral("<br>")),
                                QLatin1String(INVMAP_HOME_PAGE)));
}
