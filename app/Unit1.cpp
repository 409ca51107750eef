#include "Unit1.h"

#include "CreditsWatcher.h"
#include "ErrorReport.h"
#include "Pictures.h"
#include "Player.h"
#include "PreviewExport.h"
#include "SampleStart.h"
#include "StatusReport.h"
#include "TButton.h"
#include "TImage.h"
#include "WindowPlacement.h"
#include "file_error.h"
#include "mapfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextDocument>
#include <cerrno>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

// The window's outer rectangle as designed, with classic borders and caption, and the client
// area that leaves inside them.
constexpr QRect DesignedFrame(192, 107, 737, 691);
constexpr QSize ClientSize(729, 657);

QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
    font.setStyleHint(QFont::SansSerif); // where neither exists, the system's sans serif
    font.setPixelSize(11);
    return font;
}

template <typename Control>
Control* place(Control* control, const char* name, const QRect& geometry) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// invmap's icon at the sizes the program carries (see app/CMakeLists.txt).
QIcon invmapIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/invmap-%1.png").arg(size), QSize(size, size));
    return icon;
}

// The tables are not written into the folder of the installed sample, which is invmap's.
class SampleFolderRefused : public std::runtime_error {
public:
    SampleFolderRefused()
        : std::runtime_error('"' + std::string(MapFileName) +
                             "\": Not written in the folder of invmap's sample") {}
};

// Failures that another folder for the tables mends.
bool tablesNeedAFolder(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

QString errorText(const std::exception& error) {
    return QString::fromStdString(error.what());
}

} // namespace

TForm1::TForm1(GeneratorState& state, StartFolder start, QWidget* parent)
    : QMainWindow(parent), state_(state), start_(std::move(start)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowIcon(invmapIcon());
    setFont(windowFont());
    createClientArea();
    createControls();
    actions_ = addMainMenu(this);
    status_ = std::make_unique<StatusReport>(statusBar());
    watcher_ = new CreditsWatcher(this);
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
    const QRect designed(DesignedFrame.topLeft(), DesignedFrame.size() + QSize(0, bars));
    const QRect available = availableAreaFor(designed);
    const QSize frame = DesignedFrame.size() - ClientSize;
    resize((ClientSize + QSize(0, bars)).boundedTo(available.size() - frame));
    move(fittedPosition(designed, available));
}

void TForm1::createControls() {
    QWidget* area = client_;
    Image1 = place(new TImage(area), "Image1", {8, 8, 256, 256});
    Image2 = place(new TImage(area), "Image2", {272, 8, 448, 320});
    Button1 = place(new TButton(QStringLiteral("Generate"), area), "Button1", {72, 272, 97, 25});
    Memo1 = place(new QPlainTextEdit(area), "Memo1", {8, 296, 257, 337});
    Image3 = place(new TImage(area), "Image3", {272, 336, 448, 320});
    Button2 = place(new TButton(QStringLiteral("Test"), area), "Button2", {168, 272, 97, 25});
    MaskEdit1 = place(new QLineEdit(area), "MaskEdit1", {12, 274, 54, 21});
    CheckBox1 =
        place(new QCheckBox(QStringLiteral("CheckBox1"), area), "CheckBox1", {8, 640, 97, 17});

    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    // Up to three optional digits, blanks shown as spaces.
    MaskEdit1->setInputMask(QStringLiteral("000; "));
    MaskEdit1->setText(QStringLiteral("   "));

    setTabOrder(Button1, Memo1);
    setTabOrder(Memo1, Button2);
    setTabOrder(Button2, MaskEdit1);
    setTabOrder(MaskEdit1, CheckBox1);
}

void TForm1::connectEvents() {
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded(&TForm1::Button1Click, Button1); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded(&TForm1::Button2Click, Button2); });
    connect(actions_.open, &QAction::triggered, this, &TForm1::OpenCreditsImage);
    connect(actions_.startSample, &QAction::triggered, this, &TForm1::StartFromSample);
    connect(actions_.reload, &QAction::triggered, this, &TForm1::ReloadCreditsImage);
    connect(actions_.quit, &QAction::triggered, this, &QWidget::close);
    connect(actions_.reloadOnSave, &QAction::toggled, watcher_, &CreditsWatcher::setEnabled);
    connect(actions_.shortcuts, &QAction::triggered, this,
            [this] { showKeyboardShortcuts(this, actions_); });
    connect(actions_.about, &QAction::triggered, this, [this] { showAbout(this); });
    connect(watcher_, &CreditsWatcher::settled, this, &TForm1::ReloadSavedImage);
    connect(actions_.play, &QAction::triggered, this, &TForm1::Play);
    connect(actions_.exportPreview, &QAction::triggered, this, &TForm1::ExportPreview);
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
        startUp();
        refreshPlayer();
    } catch (const FileError& error) {
        reportStartUpFailure(errorText(error), tablesNeedAFolder(error.error()));
    } catch (const SampleFolderRefused& error) {
        reportStartUpFailure(errorText(error), true);
    } catch (const std::exception& error) {
        reportStartUpFailure(errorText(error), false);
    } catch (...) {
        reportStartUpFailure(QStringLiteral("Unknown error"), false);
    }
}

void TForm1::reportStartUpFailure(const QString& text, bool tablesNeedAFolder) {
    refreshPlayer();
    status_->showFailure(text);
    if (state_.tables.credits.empty()) {
        switch (showCreditsErrorReport(this, text, qtPath(place_.image.filename()),
                                       !installedSample().empty())) {
        case WayOn::Open:
            OpenCreditsImage();
            break;
        case WayOn::Sample:
            StartFromSample();
            break;
        default:
            break;
        }
    } else if (tablesNeedAFolder) {
        if (showTablesErrorReport(this, text) == WayOn::TablesFolder)
            ChooseTablesFolder();
    } else {
        showErrorReport(this, text);
    }
}

void TForm1::clearGeneratorState() {
    clearTables(state_.tables);
    state_.frameTables = {};
    state_.frameCounter = 0;
    state_.frameTexture = {};
    state_.framePicture.reset();
    Image2->setPicture({});
    Image3->setPicture({});
}

// The sequence from a zero state, as at the program's start, keeping Memo1's lines; on the
// credits image `loaded` where it has been read already.
void TForm1::startUp(std::optional<Bitmap> loaded) {
    if (!loaded)
        watcher_->watch(place_.image); // before reading: a save from now on is seen
    status_->showPlace(place_);
    status_->clearTextureCheck();
    clearGeneratorState();
    state_.tables.credits = loaded ? std::move(*loaded) : loadCreditsFile(place_.image);
    Image2->setPicture(creditsPicture(state_.tables.credits));
    // The inversion tables are computed before the first file is written, so the frame tables
    // follow them whether or not a write fails.
    try {
        if (isSampleFolder(place_.folder)) {
            sampleTexturePalette(state_.tables.credits, state_.tables.palette);
            computeInversionTables(state_.tables.inversion);
            throw SampleFolderRefused();
        }
        buildTables(state_.tables, place_.folder, place_.image);
    } catch (...) {
        deriveFrameTables(state_.tables.inversion, state_.frameTables);
        status_->showTextureCheck(QString::fromStdString(offTargetNote(state_.tables.palette)));
        throw;
    }
    deriveFrameTables(state_.tables.inversion, state_.frameTables);
    state_.frameCounter = 0;
    status_->showWritten();
    status_->showTextureCheck(QString::fromStdString(offTargetNote(state_.tables.palette)));
}

void TForm1::FormCreate(QObject*) {
    startUpGuarded([this] { place_ = placeToWorkIn(start_); });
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
    std::optional<Bitmap> saved;
    try {
        saved = loadCreditsFile(place_.image);
    } catch (const std::exception& error) {
        status_->showFailure(
            QStringLiteral("Saved image not read, nothing changed: %1").arg(errorText(error)));
        return;
    }
    try {
        startUp(std::move(saved));
    } catch (const std::exception& error) {
        status_->showFailure(errorText(error));
    }
    refreshPlayer();
}

// The player goes on at its counter with the texture and tables just read.
void TForm1::refreshPlayer() {
    if (player_)
        player_->refresh();
}

void TForm1::Play() {
    if (!player_)
        player_ = new Player(state_, state_.frameCounter, this);
    else
        player_->playFrom(state_.frameCounter);
    player_->show();
    player_->raise();
    player_->activateWindow();
}

// From the frame the player shows, at its zoom, or from the counter at 1:1.
void TForm1::ExportPreview() {
    const bool playing = player_ && player_->isVisible();
    const PreviewExport request{playing ? player_->counter() : state_.frameCounter, 0,
                                playing ? player_->zoom() : 1, place_.folder, place_.image};
    try {
        const QString told = exportPreview(this, state_.tables, request);
        if (!told.isEmpty())
            statusBar()->showMessage(told, 5000);
    } catch (const std::exception& error) {
        showErrorReport(this, errorText(error));
    }
}

void TForm1::Button1Click(QObject*) {
    state_.frameTexture = state_.tables.palette;
    // The program's lines are no edit of the user's: appended without an undo step, as the
    // classic edit control does. Turning undo off clears what the user could undo so far.
    QTextDocument* log = Memo1->document();
    log->setUndoRedoEnabled(false);
    Memo1->appendPlainText(QString::fromStdString(offsetsLine(frameOffsets(state_.frameCounter))));
    log->setUndoRedoEnabled(true);
    // A fresh picture for each frame; the one it replaces is released.
    state_.framePicture = std::make_unique<Frame>(
        renderFrame(state_.frameTables, state_.frameTexture, state_.frameCounter));
    Image3->setPicture(framePicture(*state_.framePicture));
    state_.frameCounter = nextFrameCounter(state_.frameCounter);
}

void TForm1::Button2Click(QObject*) {
    state_.frameCounter = nextFrameCounter(state_.frameCounter);
}
