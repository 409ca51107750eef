#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <stdexcept>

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

QRect availableArea() {
    const QScreen* screen = QGuiApplication::screenAt(DesignedFrame.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : DesignedFrame;
}

constexpr const char* UsageLine = "Usage: invmap [OPTION]... [DIR]";

std::filesystem::path localPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// The folder to work in, from what the command line gave after the toolkit took its own.
std::filesystem::path folderOf(const QStringList& arguments) {
    QStringList operands;
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == QLatin1String("--"))
            options = false;
        else if (options && argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
            throw std::runtime_error("unrecognized option '" + argument.toStdString() + "'\n" +
                                     UsageLine);
        else
            operands.append(argument);
    }
    if (operands.isEmpty())
        return {};
    if (operands.size() > 1)
        throw std::runtime_error("extra operand '" + operands[1].toStdString() + "'\n" + UsageLine);
    return tablesFolder(localPath(operands.front()));
}

QString folderShown(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(folder.empty() ? "." : folder, error);
    return QFile::decodeName(QByteArray::fromStdString((error ? folder : absolute).string()));
}

} // namespace

QPoint fittedPosition(const QRect& designed, const QRect& available) {
    const auto fit = [](int at, int size, int low, int extent) {
        return std::max(low, std::min(at, low + extent - size));
    };
    return {fit(designed.x(), designed.width(), available.x(), available.width()),
            fit(designed.y(), designed.height(), available.y(), available.height())};
}

QImage creditsPicture(const Bitmap& credits) {
    if (credits.empty())
        return {};
    const bool indexed = credits.layout == Bitmap::Layout::Indexed8;
    QImage picture(static_cast<const uchar*>(credits.bytes.get()), credits.width, credits.height,
                   static_cast<qsizetype>(credits.stride),
                   indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (indexed) // QRgb is 0xAARRGGBB, the colours' own layout
        picture.setColorTable(QList<QRgb>(credits.colours.begin(), credits.colours.end()));
    return picture;
}

QImage framePicture(const Frame& frame) {
    return QImage(frame.bytes(), FrameWidth, FrameHeight, Frame::BytesPerLine,
                  QImage::Format_RGB888);
}

void TImage::setPicture(const QImage& picture) {
    const QRect before = picture_.rect();
    picture_ = QPixmap::fromImage(picture);
    update(QRegion(before) + picture_.rect());
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this); // Qt clips it to the region being repainted
    painter.drawPixmap(0, 0, picture_);
}

void TButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        click();
    else
        QPushButton::keyPressEvent(event);
}

const char* const InvmapHelp =
    "Usage: invmap [OPTION]... [DIR]\n"
    "Prepare the lookup tables of an inversion-map texture effect and preview its frames.\n"
    "\n"
    "Reads credits3.bmp from DIR (default: the working directory; DIR may also name the\n"
    "credits3.bmp itself), writes map, mapodd and tex beside it, and opens the window.\n"
    "\n"
    "In the window:\n"
    "  Generate  log the coming frame's offsets in the text area and show the frame\n"
    "  Test      advance the frame counter\n"
    "  F5        read credits3.bmp again, after it was saved again, and write the tables\n"
    "  Ctrl+O    open another credits3.bmp and write the tables in its folder\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "Qt's own options, such as -platform or -display, are taken as well.\n"
    "\n"
    "invmap-tables writes the same tables, and previews of the effect, without a window.\n";

void showErrorReport(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

bool showCreditsErrorReport(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    QString way = QStringLiteral(
        "Press F5 to read credits3.bmp again once it is there, or Ctrl+O (Open\u2026) to open a "
        "credits3.bmp in another folder.");
    // The sample installed with invmap, wherever the system keeps shared data.
    const QString sample = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                  QStringLiteral("invmap/credits3.bmp"));
    if (!sample.isEmpty())
        way += QStringLiteral(" A sample credits image is %1.").arg(sample);
    box.setInformativeText(way);
    const QPushButton* open = box.addButton(QStringLiteral("&Open\u2026"), QMessageBox::ActionRole);
    box.exec();
    return box.clickedButton() == open;
}

TForm1::TForm1(GeneratorState& state, QStringList arguments, QWidget* parent)
    : QWidget(parent), state_(state), arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowIcon(invmapIcon());
    setFont(windowFont());
    move(fittedPosition(DesignedFrame, availableArea()));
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
    state_.frameCounter = 0;
    state_.frameTexture = {};
    state_.framePicture.reset();
    Image2->setPicture({});
    Image3->setPicture({});
}

// The sequence from a zero state, as at the program's start, keeping Memo1's lines.
void TForm1::startUp() {
    clearGeneratorState();
    state_.tables.credits = loadCreditsImage(folder_);
    Image2->setPicture(creditsPicture(state_.tables.credits));
    buildTables(state_.tables, folder_);
    state_.frameCounter = 0;
}

void TForm1::FormCreate(QObject*) {
    startUpGuarded([this] { folder_ = folderOf(arguments_); });
}

void TForm1::OpenCreditsImage() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open credits image"), folderShown(folder_),
        QStringLiteral("Credits image (credits3.bmp);;Bitmaps (*.bmp)"));
    if (chosen.isEmpty())
        return; // cancelled: nothing changes
    startUpGuarded([this, &chosen] { folder_ = tablesFolder(localPath(chosen)); });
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
        renderFrame(state_.tables.inversion, state_.frameTexture, state_.frameCounter));
    Image3->setPicture(framePicture(*state_.framePicture));
    state_.frameCounter = nextFrameCounter(state_.frameCounter);
}

void TForm1::Button2Click(QObject*) {
    state_.frameCounter = nextFrameCounter(state_.frameCounter);
}
