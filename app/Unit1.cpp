#include "Unit1.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <exception>

namespace {

// The client area that a 737 x 691 window has inside classic borders and caption.
constexpr QSize ClientSize(729, 657);
constexpr QPoint WindowPosition(192, 107);
constexpr int LogParagraphLength = 500; // characters of log lines sharing one paragraph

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

} // namespace

void TImage::setPicture(const QImage& picture) {
    const QRect before = picture_.rect();
    picture_ = QPixmap::fromImage(picture);
    update(QRegion(before) + picture_.rect());
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this); // Qt clips it to the region being repainted
    painter.drawPixmap(0, 0, picture_);
}

void appendLogLine(QPlainTextEdit& memo, const QString& line) {
    QScrollBar* bar = memo.verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    QTextDocument* log = memo.document();
    const bool undoable = log->isUndoRedoEnabled();
    log->setUndoRedoEnabled(false); // appending is not the user's edit, as with appendPlainText
    QTextCursor end(log);
    end.movePosition(QTextCursor::End);
    if (log->isEmpty())
        end.insertText(line);
    else if (end.block().length() > LogParagraphLength)
        end.insertText(QChar(QChar::ParagraphSeparator) + line);
    else
        end.insertText(QChar(QChar::LineSeparator) + line);
    log->setUndoRedoEnabled(undoable);
    if (following)
        bar->setValue(bar->maximum());
}

void showErrorReport(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

TForm1::TForm1(GeneratorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(windowFont());
    move(WindowPosition);
    resize(ClientSize);
    createControls();
    connectEvents();
    runGuarded(&TForm1::FormCreate, this);
}

void TForm1::createControls() {
    Image1 = place(new TImage(this), "Image1", {8, 8, 256, 256});
    Image2 = place(new TImage(this), "Image2", {272, 8, 448, 320});
    Button1 =
        place(new QPushButton(QStringLiteral("Generate"), this), "Button1", {72, 272, 97, 25});
    Memo1 = place(new QPlainTextEdit(this), "Memo1", {8, 296, 257, 337});
    Image3 = place(new TImage(this), "Image3", {272, 336, 448, 320});
    Button2 = place(new QPushButton(QStringLiteral("Test"), this), "Button2", {168, 272, 97, 25});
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

void TForm1::FormCreate(QObject*) {
    state_.tables.credits = loadCreditsImage(CreditsFileName);
    Image2->setPicture(state_.tables.credits);
    buildTables(state_.tables);
    state_.frameCounter = 0;
}

void TForm1::Button1Click(QObject*) {
    state_.frameTexture = state_.tables.palette;
    appendLogLine(*Memo1, offsetsLine(frameOffsets(state_.frameCounter)));
    state_.framePicture =
        renderFrame(state_.tables.inversion, state_.frameTexture, state_.frameCounter);
    Image3->setPicture(state_.framePicture);
    state_.frameCounter = nextFrameCounter(state_.frameCounter);
}

void TForm1::Button2Click(QObject*) {
    state_.frameCounter = nextFrameCounter(state_.frameCounter);
}
