#include "StatusReport.h"

#include <QLabel>
#include <QPainter>
#include <QStatusBar>

namespace {

// A label that shows as much of its text as fits, elided where `elide` says, and the whole as
// its tip: a long path or note never widens the window. Qt::ElideNone: the text is shown whole
// or, where it does not fit, not at all, so that what it says is never cut.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(QWidget* parent, Qt::TextElideMode elide) : QLabel(parent), elide_(elide) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString& text, const QString& tip) {
        setText(text);
        setToolTip(tip);
    }
    // However long its text, it never makes the window wider.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        if (elide_ == Qt::ElideNone && fontMetrics().horizontalAdvance(text()) > area.width())
            return;
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), elide_, area.width()));
    }

private:
    Qt::TextElideMode elide_;
};

ElidedLabel* addLabel(QStatusBar* bar, const char* name, Qt::TextElideMode elide, int stretch) {
    auto* label = new ElidedLabel(bar, elide);
    label->setObjectName(QLatin1String(name));
    bar->addWidget(label, stretch);
    return label;
}

void setFullText(QLabel* label, const QString& text, const QString& tip) {
    static_cast<ElidedLabel*>(label)->setFullText(text, tip);
}

} // namespace

// The outcome takes what it needs, so that why a step failed is read in full; the path, which
// keeps its file name, and the texture check in short share the rest.
StatusReport::StatusReport(QStatusBar* bar)
    : place_(addLabel(bar, "statusPlace", Qt::ElideMiddle, 3)),
      outcome_(addLabel(bar, "statusOutcome", Qt::ElideRight, 0)),
      texture_(addLabel(bar, "statusTexture", Qt::ElideNone, 5)) {
    outcome_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    bar->setSizeGripEnabled(false);
}

void StatusReport::show(StatusPart part, const QString& text, const QString& tip) {
    switch (part) {
    case StatusPart::Place:
        setFullText(place_, text, tip);
        break;
    case StatusPart::Outcome:
        setFullText(outcome_, text, tip);
        break;
    case StatusPart::TextureCheck:
        setFullText(texture_, text, tip);
        break;
    }
}

QString StatusReport::place() const {
    return place_->text();
}
QString StatusReport::outcome() const {
    return outcome_->text();
}
QString StatusReport::textureCheck() const {
    return texture_->text();
}
