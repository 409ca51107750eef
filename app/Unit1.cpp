#include "Unit1.h"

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
#include "compare.h"
#include "credits_template.h"
#include "layout.h"
#include "loop.h"
#include "target_palette.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextDocument>
#include <exception>
#include <utility>

namespace {

constexpr QRect DesignedFrameRect = qtRect(DesignedFrame);
constexpr QSize ClientSize(ClientWidth, ClientHeight);

QFont windowFont() {
    QFont font;
    font.setFamilies({QLatin1String(ControlFontFamily), QLatin1String(ControlFontFallback)});
    font.setStyleHint(QFont::SansSerif); // where neither exists, the system's sans serif
    font.setPixelSize(ControlFontPixels);
    return font;
}

// The control named `name` at its designed place.
template <typename Control> Control* place(Control* control, const char* name) {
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

QString errorText(const std::exception& error) {
    return QString::fromStdString(error.what());
}

} // namespace

TForm1::TForm1(GeneratorState& state, StartFolder start, QWidget* parent)
    : QMainWindow(parent), state_(state), start_(std::move(start)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QLatin1String(FormCaption));
    setWindowIcon(invmapIcon());
    setFont(windowFont());
    createClientArea();
    createControls();
    watcher_ = new CreditsWatcher(this);
    actions_ = addMainMenu(this);
    status_ = std::make_unique<StatusReport>(statusBar());
    connectEvents();
    fitToScreen();
    FormCreate(this);
}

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
    scroller->setWidget(client_);
    setCentralWidget(scroller);
}

// The designed outer frame grown by the menu and status bars, moved onto the screen, and no
// larger than the screen's available area: what does not fit, scrolls.
void TForm1::fitToScreen() {
    const int bars = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    const QRect designed(DesignedFrameRect.topLeft(), DesignedFrameRect.size() + QSize(0, bars));
    const QRect available = availableAreaFor(designed);
    const QSize frame = DesignedFrameRect.size() - ClientSize;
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
    Memo1->setTabChangesFocus(true);
    // Up to three optional digits, blanks shown as spaces.
    MaskEdit1->setInputMask(QString(MaskEditDigits, QLatin1Char('0')) + QStringLiteral("; "));
    MaskEdit1->setText(QString(MaskEditDigits, QLatin1Char(' ')));

    for (std::size_t i = 1; i < TabOrder.size(); ++i)
        setTabOrder(area->findChild<QWidget*>(QLatin1String(TabOrder[i - 1])),
                    area->findChild<QWidget*>(QLatin1String(TabOrder[i])));
}

void TForm1::connectEvents() {
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded(&TForm1::Button1Click, Button1); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded(&TForm1::Button2Click, Button2); });
    connect(watcher_, &CreditsWatcher::settled, this, &TForm1::ReloadSavedImage);
    connect(watcher_, &CreditsWatcher::pollingChanged, this, &TForm1::showPlace);
    connect(watcher_, &CreditsWatcher::waiting, this,
            [this](const QString& note) { status_->showOutcome(note); });
}

// No exception may cross the event loop: whatever a handler throws ends that handler only.
template <typename Handler> void TForm1::runGuarded(Handler handler, QObject* sender) {
    try {
        (this->*handler)(sender);
    } catch (const std::exception& error) {
        showErrorReport(this, errorText(error));
    } catch (...) {
        showErrorReport(this, QStringLiteral("Unknown error"));
    }
}

// The start-up sequence after `chooseFolder`, which settles where it reads and writes. Its
// failure is shown in the status bar and reported in a box with the ways on.
template <typename ChooseFolder> void TForm1::startUpGuarded(ChooseFolder chooseFolder) {
    try {
        chooseFolder();
    } catch (const std::exception& error) {
        reportStartUpFailure(placeNotSettled(state_, error));
        return;
    }
    watcher_->watch(place_.image); // before reading: a save from now on is seen
    const StartUpOutcome outcome = runStartUp(state_, place_, installedSample());
    showStartUp(outcome);
    refreshPlayer();
    if (!outcome.succeeded())
        reportStartUpFailure(outcome);
}

void TForm1::reportStartUpFailure(const StartUpOutcome& outcome) {
    status_->showOutcome(qtText(outcomeText(outcome, place_)));
    const std::optional<ErrorReport> report =
        errorReportFor(outcome, place_, !installedSample().empty());
    takeWayOn(*this, showErrorReport(this, *report));
}

// What a start-up run came to, in the picture areas and the status bar.
void TForm1::showStartUp(const StartUpOutcome& outcome) {
    Image2->setPicture(outcome.imageRead ? creditsPicture(state_.tables.credits) : QImage());
    Image3->setPicture(state_.framePicture ? framePicture(*state_.framePicture) : QImage());
    showPlace();
    status_->showOutcome(qtText(outcomeText(outcome, place_)));
    QStringList notes;
    for (const std::string& note : outcome.textureNotes)
        notes += qtText(note);
    status_->showTextureCheck(qtText(outcome.textureCheck), notes.join(QLatin1Char('\n')));
    lastStartUp_ = outcome;
    if (texture_)
        texture_->showSamples(outcome.imageRead ? textureSamples(state_.tables.credits)
                                                : TextureSamples{},
                              outcome.imageRead, outcome.textureNotes);
}

// The image worked on, and whether the system still tells its saves or the poll alone sees them.
void TForm1::showPlace() {
    status_->showPlace(qtText(placeText(place_) + (watcher_->isPolling() ? PollingNote : "")));
}

void TForm1::FormCreate(QObject*) {
    startUpGuarded([this] { place_ = placeToWorkIn(start_); });
}

// A credits image to draw in, beside the one worked on by default; invmap then works on it. The
// dialog asks before a file of the name is replaced; a name without an ending becomes a bitmap,
// which replaces nothing.
void TForm1::NewCreditsImage() {
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("New credits image"),
        qtPath(absoluteFolder(place_.image.parent_path()) / "credits.bmp"),
        QStringLiteral("Bitmaps (*.bmp);;PNG images (*.png)"));
    if (chosen.isEmpty())
        return;
    std::filesystem::path file = localPath(chosen);
    const bool asked = templateFormatOf(file) != TemplateFormat::None;
    if (!asked)
        file += ".bmp";
    try {
        writeCreditsTemplate(file, asked);
    } catch (const std::exception& error) {
        showErrorReport(this, errorText(error));
        return;
    }
    startUpGuarded([this, &file] { place_ = creditsPlace(file); });
}

void TForm1::OpenCreditsImage() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open credits image"), qtPath(absoluteFolder(place_.folder)),
        QStringLiteral("Credits images (*.bmp *.png);;Bitmaps (*.bmp);;PNG images (*.png)"));
    if (chosen.isEmpty())
        return; // cancelled: nothing changes
    startUpGuarded([this, &chosen] { place_ = creditsPlace(localPath(chosen)); });
}

void TForm1::ReloadCreditsImage() {
    startUpGuarded([] {});
}

void TForm1::StartFromSample() {
    std::optional<std::filesystem::path> copy;
    try {
        copy = copySampleToChosenFolder(this);
    } catch (const std::exception& error) {
        showErrorReport(this, errorText(error));
        return;
    }
    if (copy)
        startUpGuarded([this, &copy] { place_ = creditsPlace(*copy); });
}

void TForm1::ChooseTablesFolder() {
    if (const std::optional<std::filesystem::path> folder = chooseTablesFolder(this))
        startUpGuarded([this, &folder] { place_.folder = *folder; });
}

// Never a box: the save may be half done, and the next one is picked up by itself. A file that
// does not read changes nothing.
void TForm1::ReloadSavedImage() {
    watcher_->takeAsRead();
    const SavedImageRun run = runStartUpOnSave(state_, place_, installedSample());
    if (!run.changed) {
        status_->showOutcome(qtText(outcomeText(run.outcome, place_)));
        return;
    }
    showStartUp(run.outcome);
    refreshPlayer();
}

void TForm1::ReloadOnSave(bool on) {
    watcher_->setEnabled(on);
}

// The player goes on at its counter with the texture and tables just read.
void TForm1::refreshPlayer() {
    if (player_)
        player_->refresh();
}

void TForm1::Play() {
    if (!player_) {
        player_ = new Player(state_.frameTables, state_.tables.palette, state_.frameCounter, this);
        // The main window's keys work while the player is in front.
        player_->addActions({actions_.newImage, actions_.open, actions_.reload,
                             actions_.exportPreview, actions_.quit, actions_.play, actions_.texture,
                             actions_.shortcuts});
    } else if (playStartsAgain(player_->state(), state_.frameCounter, player_->isSeen()))
        player_->playFrom(state_.frameCounter);
    player_->show();
    player_->raise();
    player_->activateWindow();
}

// The main window's keys work in `window` while it is in front.
void TForm1::addMainKeys(QWidget* window) {
    window->addActions({actions_.newImage, actions_.open, actions_.reload, actions_.exportPreview,
                        actions_.quit, actions_.play, actions_.texture, actions_.shortcuts});
}

void TForm1::ShowTexture() {
    if (!texture_) {
        texture_ = new TextureView(this);
        addMainKeys(texture_);
        texture_->showSamples(lastStartUp_.imageRead ? textureSamples(state_.tables.credits)
                                                     : TextureSamples{},
                              lastStartUp_.imageRead, lastStartUp_.textureNotes);
    }
    texture_->QWidget::show();
    texture_->raise();
    texture_->activateWindow();
}

// From the frame the player shows, at its zoom and in its colours, or from the counter at 1:1;
// the export's dialog lets them be changed.
void TForm1::ExportPreview() {
    const bool playing = player_ && player_->isVisible();
    const ExportChoice choice =
        exportChoice(suggestedExportName(place_), playing ? &player_->state() : nullptr,
                     state_.frameCounter, place_);
    try {
        const QString told = exportPreview(this, state_.tables, choice);
        if (!told.isEmpty())
            status_->showOutcome(told);
    } catch (const std::exception& error) {
        showErrorReport(this, errorText(error));
    }
}

// The screenshot's frame among the loop from the counter the player shows, or the window's:
// shown in the player at the counter found, its differing pixels marked; told in the status bar.
void TForm1::CompareWithScreenshot() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Compare with a screenshot"), qtPath(absoluteFolder(place_.folder)),
        QStringLiteral("Screenshots (*.bmp *.png);;Bitmaps (*.bmp);;PNG images (*.png)"));
    if (chosen.isEmpty())
        return;
    const std::int32_t first =
        player_ && player_->isVisible() ? player_->counter() : state_.frameCounter;
    const int frames = seamlessLoopFrames(first);
    std::optional<FrameMatch> match;
    try {
        const Bitmap shot = readBitmap(localPath(chosen), WholeImage);
        match = findFrame(shot, state_.frameTables, state_.tables.codes, first, frames);
    } catch (const std::exception& error) {
        showErrorReport(this, errorText(error));
        return;
    }
    if (!match) {
        status_->showOutcome(qtText(noMatchLine(first, frames, displayName(localPath(chosen)))));
        return;
    }
    const QString told = qtText(matchLine(*match));
    Play();
    player_->showComparison(*match, told);
    status_->showOutcome(told);
}

// The five target colours for the artist's paint program, beside the credits image by default.
void TForm1::SaveTargetPalette() {
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save the target palette"),
        qtPath(absoluteFolder(place_.folder) / "invmap-target.gpl"),
        QStringLiteral("GIMP, Krita, Inkscape and Aseprite palettes (*.gpl);;JASC palettes "
                       "(*.pal);;Photoshop colour tables (*.act)"));
    if (chosen.isEmpty())
        return;
    try {
        const std::filesystem::path file = localPath(chosen);
        refuseCreditsImage(file, place_.image);
        writeTargetPalette(file);
        status_->showOutcome(QStringLiteral("The five target colours written to \"%1\"")
                                 .arg(qtText(displayName(file))));
    } catch (const std::exception& error) {
        showErrorReport(this, errorText(error));
    }
}

void TForm1::Button1Click(QObject*) {
    const QString line = qtText(generateFrame(state_));
    // The program's lines are no edit of the user's: appended without an undo step, as the
    // classic edit control does. Turning undo off clears what the user could undo so far.
    QTextDocument* log = Memo1->document();
    log->setUndoRedoEnabled(false);
    Memo1->appendPlainText(line);
    log->setUndoRedoEnabled(true);
    Image3->setPicture(framePicture(*state_.framePicture));
}

void TForm1::Button2Click(QObject*) {
    advanceFrameCounter(state_);
}
