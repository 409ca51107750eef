/*
 * Builds the main window, turns its events into calls on a WindowActions object and carries out
 * what that object asks of the window in return. Clicks and menu commands go in through actions_;
 * questions and results come back through the WindowView overrides, which translate between plain
 * C++ types and Qt's and put up dialogs, pictures, status and log text. The constructor makes the
 * controls, watcher, menu and status report before it connects them and runs the start-up, because
 * the overrides use these without testing for null. The player and texture windows are made on
 * first request, so the overrides that reach them test the pointer first.
 */
#include "Unit1.h"

#include "CompareDialog.h"
#include "CreditsWatcher.h"
#include "ErrorReport.h"
#include "Pictures.h"
#include "Player.h"
#include "PreviewExport.h"
#include "QtPaths.h"
#include "SampleStart.h"
#include "StatusReport.h"
#include "TButton.h"
#include "TImage.h"
#include "TextureView.h"
#include "WindowPlacement.h"
#include "layout.h"
#include "menu_table.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextDocument>
#include <exception>
#include <utility>

namespace {

// The outer frame and the area inside it; fitToScreen takes their difference as the room the title
// bar and borders need.
constexpr QRect DesignedFrameRect = qtRect(DesignedFrame);
constexpr QSize ClientSize(ClientWidth, ClientHeight);

// The size is in pixels, not points, so the text keeps its proportion to the designed rectangles,
// which are in pixels too, whatever the screen's dots per inch.
QFont windowFont() {
    QFont font;
    font.setFamilies({QLatin1String(ControlFontFamily), QLatin1String(ControlFontFallback)});
    font.setStyleHint(QFont::SansSerif); // where neither exists, the system's sans serif
    font.setPixelSize(ControlFontPixels);
    return font;
}

// The control named `name` at its designed place.
template <typename Control> Control* place(Control* control, const char* name) {
    // The name does double duty: controlNamed looks up the rectangle by it, and createControls
    // later finds the control by it to set the tab order. It must therefore be a name the layout
    // table knows.
    control->setObjectName(QLatin1String(name));
    control->setGeometry(qtRect(controlNamed(name).place));
    return control;
}

QString captionOf(const char* name) {
    return QLatin1String(controlNamed(name).caption);
}

// invmap's icon at the sizes the program carries (see app/CMakeLists.txt).
QIcon invmapIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/invmap-%1.png").arg(size), QSize(size, size));
    return icon;
}

// A file dialog's kinds as Qt writes them: "Bitmaps (*.bmp);;PNG images (*.png)".
QStringList filterNames(const std::vector<FileFilter>& filters) {
    // One entry for each filter, in the order given: askForFile finds the chosen kind by its
    // position in this list.
    QStringList names;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns)
            patterns += qtText(pattern);
        names +=
            QStringLiteral("%1 (%2)").arg(qtText(filter.name), patterns.join(QLatin1Char(' ')));
    }
    return names;
}

} // namespace

// actions_ receives *this while the controls, menu, watcher and status report do not exist yet, so
// it may keep the reference here but must not call back through it before FormCreate.
TForm1::TForm1(GeneratorState& state, StartFolder start, QWidget* parent)
    : QMainWindow(parent), state_(state), actions_(state, std::move(start), *this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QLatin1String(FormCaption));
    setWindowIcon(invmapIcon());
    setFont(windowFont());
    createClientArea();
    createControls();
    watcher_ = new CreditsWatcher(this);
    menu_ = addMainMenu(this, [this](MenuCommand command, bool on) {
        actions_.guarded([this, command, on] { actions_.run(command, on); });
    });
    // Made before FormCreate, since showStatus uses status_ unchecked, and before fitToScreen,
    // which counts the status bar's height.
    status_ = std::make_unique<StatusReport>(statusBar());
    connectEvents();
    fitToScreen();
    FormCreate(this);
}

// Defined here, where StatusReport is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
TForm1::~TForm1() = default;

// The controls' own area at its designed size, scrolled only where the window cannot show it
// whole.
void TForm1::createClientArea() {
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFixedSize(ClientSize);
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus); // the tab order stays that of the controls
    // The scroll area takes ownership of client_, which was made without a parent. It does not
    // resize its widget by default, so the client keeps its fixed size and scroll bars appear when
    // the view is smaller.
    scroller->setWidget(client_);
    setCentralWidget(scroller);
}

// The designed outer frame grown by the menu and status bars, moved onto the screen, and no
// larger than the screen's available area: what does not fit, scrolls.
void TForm1::fitToScreen() {
    // Size hints, because the window has not been shown yet and the bars have no laid-out heights
    // to read.
    const int bars = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    const QRect designed(DesignedFrameRect.topLeft(), DesignedFrameRect.size() + QSize(0, bars));
    const QRect available = availableAreaFor(designed);
    const QSize frame = DesignedFrameRect.size() - ClientSize;
    // resize counts the window without its frame, so the frame is taken off the available area
    // first. With a client 600 high, bars of 40, a frame of 30 and a screen of 650, the wanted 640
    // is cut to 620, and the client scrolls.
    resize((ClientSize + QSize(0, bars)).boundedTo(available.size() - frame));
    move(fittedPosition(designed, available));
}

void TForm1::createControls() {
    QWidget* area = client_;
    Image1 = place(new TImage(area), "Image1");
    Image2 = place(new TImage(area), "Image2");
    Button1 = place(new TButton(captionOf("Button1"), area), "Button1");
    Memo1 = place(new QPlainTextEdit(area), "Memo1");
    Image3 = place(new TImage(area), "Image3");
    Button2 = place(new TButton(captionOf("Button2"), area), "Button2");
    MaskEdit1 = place(new QLineEdit(area), "MaskEdit1");
    CheckBox1 = place(new QCheckBox(captionOf("CheckBox1"), area), "CheckBox1");

    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this, Tab would be typed into the memo and the keyboard could not leave it by that
    // key.
    Memo1->setTabChangesFocus(true);
    // Up to three optional digits, blanks shown as spaces.
    MaskEdit1->setInputMask(QString(MaskEditDigits, QLatin1Char('0')) + QStringLiteral("; "));
    MaskEdit1->setText(QString(MaskEditDigits, QLatin1Char(' ')));

    // Links each name to the one before it, hence the start at 1: A, B, C gives A to B, then B to
    // C. The pairs must be linked in this order, and after all controls exist, since findChild
    // gives null for a name not yet placed.
    for (std::size_t i = 1; i < TabOrder.size(); ++i)
        setTabOrder(area->findChild<QWidget*>(QLatin1String(TabOrder[i - 1])),
                    area->findChild<QWidget*>(QLatin1String(TabOrder[i])));
}

void TForm1::connectEvents() {
    // The lambdas drop the signal's checked flag and pass the button as the sender, which the
    // handlers accept but do not use.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    connect(watcher_, &CreditsWatcher::settled, this, &TForm1::ReloadSavedImage);
    connect(watcher_, &CreditsWatcher::pollingChanged, this,
            [this] { actions_.guarded([this] { actions_.showPlace(); }); });
    // A waiting note has no longer form, so it serves as both the short and the full text.
    connect(watcher_, &CreditsWatcher::waiting, this,
            [this](const QString& note) { status_->show(StatusPart::Outcome, note, note); });
}

// Each handler runs its action guarded: no exception may cross the event loop.
void TForm1::FormCreate(QObject*) {
    // Called at the end of the constructor, so the first run is over before the caller can show
    // the window.
    actions_.guarded([this] { actions_.startUp(); });
}
void TForm1::Button1Click(QObject*) {
    actions_.guarded([this] { actions_.generate(); });
}
void TForm1::Button2Click(QObject*) {
    actions_.guarded([this] { actions_.test(); });
}
void TForm1::NewCreditsImage() {
    actions_.guarded([this] { actions_.newCreditsImage(); });
}
void TForm1::OpenCreditsImage() {
    actions_.guarded([this] { actions_.openCreditsImage(); });
}
void TForm1::ReloadCreditsImage() {
    actions_.guarded([this] { actions_.reload(); });
}
void TForm1::StartFromSample() {
    actions_.guarded([this] { actions_.startFromSample(); });
}
void TForm1::ChooseTablesFolder() {
    actions_.guarded([this] { actions_.chooseTablesFolder(); });
}
void TForm1::ReloadSavedImage() {
    // Comes before the reload, so the watcher has been told even when the reload fails.
    watcher_->takeAsRead();
    actions_.guarded([this] { actions_.reloadSavedImage(); });
}
void TForm1::ReloadOnSave(bool on) {
    // Takes the same way as the menu item, through run, so that both follow one path.
    actions_.guarded([this, on] { actions_.run(MenuCommand::ReloadOnSave, on); });
}
void TForm1::Play() {
    actions_.guarded([this] { actions_.play(); });
}
void TForm1::ShowTexture() {
    actions_.guarded([this] { actions_.showTexture(); });
}
void TForm1::ExportPreview() {
    actions_.guarded([this] { actions_.exportPreview(); });
}
void TForm1::CompareWithScreenshot() {
    actions_.guarded([this] { actions_.compareWithScreenshot(); });
}
void TForm1::SaveTargetPalette() {
    actions_.guarded([this] { actions_.saveTargetPalette(); });
}

// The main window's keys work in `window` while it is in front.
void TForm1::addMainKeys(QWidget* window) {
    // The same QAction objects are added, not copies, so a checked or disabled state stays common
    // to all windows. Shortcuts are looked at only now: an action given one later would not work
    // in a window already set up.
    for (QAction* action : menu_.items)
        if (!action->shortcut().isEmpty())
            window->addAction(action);
}

std::optional<FileAnswer> TForm1::askForFile(const FileQuestion& question) {
    const QStringList filters = filterNames(question.filters);
    QString filter;
    // The save dialog itself asks before it accepts the name of an existing file. Both dialogs
    // write the kind the user picked into `filter`.
    const QString chosen =
        question.save
            ? QFileDialog::getSaveFileName(this, qtText(question.title), qtPath(question.start),
                                           filters.join(QStringLiteral(";;")), &filter)
            : QFileDialog::getOpenFileName(this, qtText(question.title), qtPath(question.start),
                                           filters.join(QStringLiteral(";;")), &filter);
    if (chosen.isEmpty())
        return std::nullopt;
    // Kinds count from 1: with bitmaps first and PNG second, picking PNG gives index 1 and the
    // answer 2. A filter text not in the list gives -1 and so 0. Two filters with the same text
    // could not be told apart, as indexOf finds the first.
    return FileAnswer{localPath(chosen), static_cast<int>(filters.indexOf(filter)) + 1};
}

std::optional<std::filesystem::path> TForm1::askForFolder(const std::string& title,
                                                          const std::filesystem::path& start) {
    const QString chosen = QFileDialog::getExistingDirectory(this, qtText(title), qtPath(start));
    if (chosen.isEmpty())
        return std::nullopt;
    return localPath(chosen);
}

// The home folder; the system names no documents folder of its own for invmap's work.
WindowView::UserFolders TForm1::userFolders() const {
    return {localPath(QDir::homePath()), {}};
}

bool TForm1::askYesNo(const std::string& title, const std::string& question) {
    // No is the default button, so pressing Enter at once, or closing the box, does not agree to
    // anything.
    return QMessageBox::question(this, qtText(title), qtText(question),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

WayOn TForm1::report(const ErrorReport& report) {
    return showErrorReport(this, report);
}

std::optional<ExportChoice> TForm1::askExportOptions(const TableState& tables,
                                                     const ExportChoice& offered) {
    ExportDialog options(this, tables, offered);
    if (options.exec() != QDialog::Accepted)
        return std::nullopt;
    // The choice is read while the dialog still exists; cancelling gives no value rather than the
    // offered choice, so the caller can tell the two apart.
    return options.choice();
}

std::string TForm1::withProgress(const std::string& text, int steps, const Work& work) {
    return showingProgress(this, qtText(text), steps, work);
}

std::optional<CompareChoice> TForm1::askCompareOptions(const CompareChoice& offered) {
    CompareDialog options(this, offered);
    if (options.exec() != QDialog::Accepted)
        return std::nullopt;
    return options.choice();
}

void TForm1::awaitWork(BackgroundWork& work) {
    awaitingWork(this, qtText(windowTitleOf(MenuCommand::Compare)), work);
}

void TForm1::showStatus(StatusPart part, const std::string& text, const std::string& full) {
    status_->show(part, qtText(text), qtText(full));
}

void TForm1::showCredits(const Bitmap* credits) {
    // A null pointer is a valid argument here and in showFrame: it hands the control an empty
    // image in place of a picture.
    Image2->setPicture(credits ? creditsPicture(*credits) : QImage());
}

void TForm1::showFrame(const Frame* frame) {
    Image3->setPicture(frame ? framePicture(*frame) : QImage());
}

// The program's lines are no edit of the user's: appended without an undo step, as the classic
// edit control does. Turning undo off clears what the user could undo so far.
void TForm1::appendLine(const std::string& line) {
    QTextDocument* log = Memo1->document();
    log->setUndoRedoEnabled(false);
    Memo1->appendPlainText(qtText(line));
    // Turned on again so that what the user types after this line can be undone.
    log->setUndoRedoEnabled(true);
}

// Null unless the player is really in view. Qt counts a minimised window as visible, so that is
// tested separately. The pointer leads into the player's own state and is not the caller's to
// delete.
const PlayerState* TForm1::shownPlayer() const {
    return player_ && player_->isVisible() && !player_->isMinimized() ? &player_->state() : nullptr;
}

// The player is made once and player_ is never reset, so closing its window must hide it, not
// delete it. A later call restarts it at `first` only if playStartsAgain says so; that is decided
// before show(), while isSeen still tells how the user left the window.
void TForm1::openPlayer(std::int32_t first) {
    if (!player_) {
        player_ = new Player(state_.frameTables, state_.tables.palette, first, this);
        addMainKeys(player_);
    } else if (playStartsAgain(player_->state(), first, player_->isSeen()))
        player_->playFrom(first);
    player_->show();
    player_->raise();
    player_->activateWindow();
}

void TForm1::refreshPlayer() {
    if (player_)
        player_->refresh();
}

void TForm1::showComparison(const FrameMatch& match, const std::string& told) {
    if (player_)
        player_->showComparison(match, qtText(told));
}

// A new view holds no samples of its own accord; they arrive through showTextureSamples.
void TForm1::openTextureView() {
    if (!texture_) {
        texture_ = new TextureView(this);
        addMainKeys(texture_);
    }
    texture_->QWidget::show();
    texture_->raise();
    texture_->activateWindow();
}

// Samples that come before the window has been opened are dropped, not kept, so they must be sent
// again once openTextureView has made it.
void TForm1::showTextureSamples(const TextureSamples& samples, bool read,
                                const std::vector<std::string>& notes) {
    if (texture_)
        texture_->showSamples(samples, read, notes);
}

void TForm1::watch(const std::filesystem::path& image) {
    watcher_->watch(image);
}

bool TForm1::pollsAlone() const {
    return watcher_->isPolling();
}

std::filesystem::path TForm1::installedSample() const {
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::installedSample();
}

void TForm1::showKeys(const std::vector<KeyRow>& rows) {
    showKeyboardShortcuts(this, rows);
}

void TForm1::showAbout(const std::vector<std::string>& paragraphs) {
    ::showAbout(this, paragraphs);
}

// Goes the same way as the user closing the window: main's event loop ends once the last window
// has closed, and main then returns normally.
void TForm1::quit() {
    close();
}

// Sets the watcher and the menu's tick together, so the tick shows what the watcher does even when
// the change did not come from the menu. setChecked has no effect on an item already in that
// state.
void TForm1::setReloadOnSave(bool on) {
    watcher_->setEnabled(on);
    menu_[MenuCommand::ReloadOnSave]->setChecked(on);
}
