#include "Unit1.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <exception>

namespace {

// The client area that a 737 x 691 window has inside classic borders and caption.
constexpr QSize ClientSize(729, 657);
constexpr QPoint WindowPosition(192, 107);
// Memo1's newest lines keep a paragraph each, so that a new one repaints only itself as the view
// scrolls; older ones share paragraphs, each costing Qt a layout of some 260 bytes.
constexpr int LogTailLines = 32; // more than Memo1 shows, so that grouping happens out of view
constexpr int LogGroupLines = 16;
constexpr int LogGroupState = 1; // the user state that marks a shared paragraph

QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
    font.setStyleHint(QFont::SansSerif); // where neither exists, the system's sans serif
    font.setPixelSize(11);
    // Drawn as the classic controls draw it, glyph by glyph with no kerning or ligatures; for
    // Latin text that also spares Qt shaping every line Memo1 repaints on each press.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

template <typename Control>
Control* place(Control* control, const char* name, const QRect& geometry) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

} // namespace

LogScrollBar::Look LogScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        minimum() == maximum(), value() == minimum(), value() == maximum(), isSliderDown()};
}

void LogScrollBar::sliderChange(SliderChange change) {
    if (change == SliderOrientationChange) {
        QScrollBar::sliderChange(change); // which repaints the bar
        return;
    }
    // A new line changes the range before the value: look once both have settled.
    if (!lookPending_) {
        lookPending_ = true;
        QMetaObject::invokeMethod(this, &LogScrollBar::updateIfChanged, Qt::QueuedConnection);
    }
}

void LogScrollBar::updateIfChanged() {
    lookPending_ = false;
    if (look() != painted_)
        update();
}

void LogScrollBar::paintEvent(QPaintEvent* event) {
    painted_ = look();
    QScrollBar::paintEvent(event);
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

namespace {

// Joins `count` paragraphs from `first` on into one, split by line separators instead.
void joinParagraphs(const QTextBlock& first, int count) {
    QTextCursor cursor(first);
    cursor.beginEditBlock(); // one change for the layout, not one per separator
    for (int joined = 1; joined < count; ++joined) {
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.deleteChar(); // the paragraph separator: the next paragraph joins this one
        cursor.insertText(QString(QChar::LineSeparator));
    }
    cursor.endEditBlock();
    QTextBlock joined = cursor.block();
    joined.setUserState(LogGroupState);
    // Laid out at once, off screen as it is: until then Qt counts it one line in the scroll range.
    joined.document()->documentLayout()->blockBoundingRect(joined);
}

// Once the newest lines hold LogTailLines + LogGroupLines paragraphs of their own, the oldest
// LogGroupLines of them become one paragraph.
void groupOldestTailLines(QTextDocument& log) {
    QTextBlock block = log.lastBlock();
    for (int tail = 1; tail < LogTailLines + LogGroupLines; ++tail) {
        block = block.previous();
        if (!block.isValid() || block.userState() == LogGroupState)
            return;
    }
    joinParagraphs(block, LogGroupLines);
}

} // namespace

void appendLogLine(QPlainTextEdit& memo, const QString& line) {
    QScrollBar* bar = memo.verticalScrollBar();
    const int top = bar->value();
    const bool following = top == bar->maximum();
    QTextDocument* log = memo.document();
    const bool undoable = log->isUndoRedoEnabled();
    log->setUndoRedoEnabled(false); // appending is not the user's edit, as with appendPlainText
    QTextCursor end(log);
    end.movePosition(QTextCursor::End);
    end.insertText(log->isEmpty() ? line : QChar(QChar::ParagraphSeparator) + line);
    groupOldestTailLines(*log);
    log->setUndoRedoEnabled(undoable);
    bar->setValue(following ? bar->maximum() : top);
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

    auto* bar = new LogScrollBar;
    Memo1->setVerticalScrollBar(bar);
    // The plain text edit moves its cursor a page on a click beside the slider; its link to the
    // bar it made went with that bar.
    if (Memo1->metaObject()->indexOfSlot("_q_verticalScrollbarActionTriggered(int)") >= 0)
        connect(bar, SIGNAL(actionTriggered(int)), Memo1,
                SLOT(_q_verticalScrollbarActionTriggered(int)));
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
