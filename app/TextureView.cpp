/*
 * Shows the texture as a grid of coloured cells, with the check's result and a list of the marked
 * points below. showSamples() is the one way in: it gives the grid its samples and rebuilds both
 * texts, so the three agree. The grid paints and answers tooltips from its own copy, and the
 * `read` flag tells whether there is anything to show.
 */
#include "TextureView.h"

#include "QtPaths.h"
#include "menu_table.h"
#include "texture_view.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int CellSize = 40; // device-independent pixels a texel
constexpr QColor MarkColour(255, 0, 255);

QColor shown(TColor colour) {
    return {redOf(colour), greenOf(colour), blueOf(colour)};
}

} // namespace

// The 8 x 8 texels, each a square in its colour with its code written in it.
class TexelGrid : public QWidget {
public:
    explicit TexelGrid(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("texelGrid"));
        setFixedSize(CellSize * TextureSize, CellSize * TextureSize);
    }
    TextureSamples samples;
    // While false, `samples` is neither painted nor explained.
    bool read = false;

    // The texel's index, row by row, or -1 beyond the last column or row: the point (85, 130) is
    // in column 2, row 3, so texel 3 * 8 + 2 = 26.
    int texelAt(QPoint at) const {
        const int column = at.x() / CellSize, row = at.y() / CellSize;
        return column >= 0 && row >= 0 && column < TextureSize && row < TextureSize
                   ? row * TextureSize + column
                   : -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (!read)
            return;
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        for (int t = 0; t < TextureSize * TextureSize; ++t) {
            const SamplePoint& point = samples.points[t];
            // The way back from texelAt(): texel 26 gets the cell at (80, 120).
            const QRect cell(t % TextureSize * CellSize, t / TextureSize * CellSize, CellSize,
                             CellSize);
            const QColor colour = shown(point.colour);
            painter.fillRect(cell, colour);
            // The code in black or white, whichever stands out from the texel.
            painter.setPen(qGray(colour.rgb()) > 127 ? Qt::black : Qt::white);
            painter.drawText(cell, Qt::AlignCenter, QString::number(point.code));
            if (isMarked(point)) {
                painter.setPen(QPen(MarkColour, 3));
                // drawRect() reaches one pixel past the rectangle's width, and the pen is 3 wide.
                // In a cell of pixels 0 to 39 the magenta covers 1 to 3 and 36 to 38, leaving 0
                // and 39 for the black outline drawn next.
                painter.drawRect(cell.adjusted(2, 2, -3, -3));
                painter.setPen(QPen(Qt::black, 1));
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
            if (isBlockMarked(point)) {
                painter.setPen(QPen(QColor::fromRgb(MixedBlockMarkRgb), 1));
                // The extra 1 makes up for that same pixel, so the inset is equal on all sides.
                painter.drawRect(cell.adjusted(MixedBlockMarkInset, MixedBlockMarkInset,
                                               -MixedBlockMarkInset - 1, -MixedBlockMarkInset - 1));
            }
        }
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const int t = texelAt(help->pos());
            if (read && t >= 0)
                QToolTip::showText(help->globalPos(), qtText(samplePointText(samples.points[t])),
                                   this);
            else
                QToolTip::hideText();
            // Handled here even when there is no tip, so that moving off the texels hides the last
            // one.
            return true;
        }
        return QWidget::event(event);
    }
};

TextureView::TextureView(QWidget* parent)
    : QWidget(parent, Qt::Window), grid_(new TexelGrid(this)), check_(new QLabel(this)),
      points_(new QLabel) {
    setObjectName(QStringLiteral("textureView"));
    setWindowTitle(qtText(windowTitleOf(MenuCommand::Texture)));
    check_->setObjectName(QStringLiteral("textureCheck"));
    check_->setWordWrap(true);
    check_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    points_->setObjectName(QStringLiteral("texturePoints"));
    points_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    points_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroller = new QScrollArea(this);
    // The scroll area takes ownership of points_, which was created without a parent.
    scroller->setWidget(points_);
    // Lets the label grow with its text; otherwise it would keep its old size when the list
    // changes.
    scroller->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 0, Qt::AlignHCenter);
    layout->addWidget(check_);
    layout->addWidget(scroller, 1);
    // A word-wrapped label could be squeezed narrow, so it is kept at least as wide as the grid.
    check_->setMinimumWidth(grid_->width());
    resize(grid_->width() + 80, grid_->height() + 260);
    for (const QKeySequence& key :
         {QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
}

void TextureView::showSamples(const TextureSamples& samples, bool read,
                              const std::vector<std::string>& notes) {
    // Copied, so the caller's samples may change or go afterwards.
    grid_->samples = samples;
    grid_->read = read;
    grid_->update();
    check_->setText(qtText(textureCheckText(read, notes)));
    QStringList lines;
    for (const std::string& line : markedPointLines(samples, read))
        lines += qtText(line);
    points_->setText(lines.join(QLatin1Char('\n')));
}

QString TextureView::checkText() const {
    return check_->text();
}

QString TextureView::pointsText() const {
    return points_->text();
}

// `t` is a texel's index, 0 to 63, and isn't checked: texelAt()'s -1 must not be passed on.
QString TextureView::texelTip(int t) const {
    return grid_->read ? qtText(samplePointText(grid_->samples.points[t])) : QString();
}
