#include "Unit1.h"

#include "ErrorReport.h"
#include "Pictures.h"
#include "TButton.h"
#include "TImage.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <exception>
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

// The folder to start the file dialog in: where the window works.
QString folderShown(const std::filesystem::path& folder) {
    return QFile::decodeName(QByteArray::fromStdString(absoluteFolder(folder).string()));
}

} // namespace

TForm1::TForm1(GeneratorState& state, StartFolder start, QWidget* parent)
    : QWidget(parent), state_(state), start_(std::move(start)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowIcon(invmapIcon());
    setFont(windowFont());
    move(placeOnScreen(DesignedFrame));
    resize(ClientSize);
    createControls();
    connectEvents();
    FormCreate(this);
}

void TForm1::createControls() {
    Image1 = place(new TImage(this), "Image1", {8, 8, 256, 256});
    Image2 = place(new TImage(this), "Image2", {272, 8, 448, 320});
    Button1 = place(new TButton(QStringLiteral("Generate"), this), "Button1", {72, 272, 97, 25});
    Memo1 = place(new QPlainTextEdit(this), "Memo1", {8, 296, 257, 337});
    Image3 = place(new TImage(this), "Image3", {272, 336, 448, 320});
    Button2 = place(new TButton(QStringLiteral("Test"), this), "Button2", {168, 272, 97, 25});
    MaskEdit1 = place(new QLineEdit(this), "MaskEdit1", {12, 274, 54, 21});
    CheckBox1 =
        place(new QCheckBox(QStringLiteral("CheckBox1"), this), "CheckBox1", {8, 640, 97, 17});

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
    // Reached by the keyboard only: the window keeps its eight controls.
    auto* open = new QAction(this);
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &TForm1::OpenCreditsImage);
    auto* reload = new QAction(this);
    reload->setShortcut(QKeySequence(Qt::Key_F5));
    connect(reload, &QAction::triggered, this, &TForm1::ReloadCreditsImage);
    addActions({open, reload});
}

// No exception may cross the event loop: whatever a handler throws ends that handler only.
template <typename Handler> void TForm1::runGuarded(Handler handler, QObject* sender) {
    try {
        (this->*handler)(sender);
    } catch (const std::exception& error) {
        showErrorReport(this, QString::fromStdString(error.what()));
    } catch (...) {
        showErrorReport(this, QStringLiteral("Unknown error"));
    }
}

// The start-up sequence after `chooseFolder`, which settles the folder it runs in. Their errors get
// the default report; one that left no credits image read also offers the way on.
template <typename ChooseFolder> void TForm1::startUpGuarded(ChooseFolder chooseFolder) {
    try {
        chooseFolder();
        startUp();
    } catch (const std::exception& error) {
        const QString text = QString::fromStdString(error.what());
        if (!state_.tables.credits.empty())
            showErrorReport(this, text);
        else if (showCreditsErrorReport(this, text))
            OpenCreditsImage();
    } catch (...) {
        showErrorReport(this, QStringLiteral("Unknown error"));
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

// The sequence from a zero state, as at the program's start, keeping Memo1's lines.
void TForm1::startUp() {
    clearGeneratorState();
    state_.tables.credits = loadCreditsFile(place_.image);
    Image2->setPicture(creditsPicture(state_.tables.credits));
    // The inversion tables are computed before the first file is written, so the frame tables
    // follow them whether or not a write fails.
    try {
        buildTables(state_.tables, place_.folder, place_.image);
    } catch (...) {
        deriveFrameTables(state_.tables.inversion, state_.frameTables);
        throw;
    }
    deriveFrameTables(state_.tables.inversion, state_.frameTables);
    state_.frameCounter = 0;
}

void TForm1::FormCreate(QObject*) {
    startUpGuarded([this] { place_ = placeToWorkIn(start_); });
}

void TForm1::OpenCreditsImage() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open credits image"), folderShown(place_.folder),
        QStringLiteral("Credits images (*.bmp *.png);;Bitmaps (*.bmp);;PNG images (*.png)"));
    if (chosen.isEmpty())
        return; // cancelled: nothing changes
    startUpGuarded([this, &chosen] { place_ = creditsPlace(localPath(chosen)); });
}

void TForm1::ReloadCreditsImage() {
    startUpGuarded([] {});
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
