#include "StatusReport.h"

#include "startup.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>

namespace {

// A label that shows as much of its text as fits, ending in an ellipsis, and the whole as its
// tip: a long note never widens the window.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString& text) {
        setText(text);
        setToolTip(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

QString shown(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

ElidedLabel* addLabel(QStatusBar* bar, const char* name, int stretch) {
    auto* label = new ElidedLabel(bar);
    label->setObjectName(QLatin1String(name));
    bar->addWidget(label, stretch);
    return label;
}

void setFullText(QLabel* label, const QString& text) {
    static_cast<ElidedLabel*>(label)->setFullText(text);
}

} // namespace

StatusReport::StatusReport(QStatusBar* bar)
    : place_(addLabel(bar, "statusPlace", 2)), outcome_(addLabel(bar, "statusOutcome", 2)),
      texture_(addLabel(bar, "statusTexture", 5)) {
    bar->setSizeGripEnabled(false);
}

void StatusReport::showPlace(const CreditsPlace& place) {
    const std::filesystem::path image =
        absoluteFolder(place.image.parent_path()) / place.image.filename();
    const std::filesystem::path folder = absoluteFolder(place.folder);
    QString text = shown(image);
    if (folder != image.parent_path())
        text += QStringLiteral(", tables in %1").arg(shown(folder));
    setFullText(place_, text);
}

void StatusReport::showWritten() {
    setFullText(outcome_, QStringLiteral("map, mapodd and tex written"));
}

void StatusReport::showFailure(const QString& text) {
    setFullText(outcome_, text);
}

void StatusReport::showTextureCheck(const QString& note) {
    setFullText(texture_,
                note.isEmpty() ? QStringLiteral("All 64 texels are target colours") : note);
}

void StatusReport::clearTextureCheck() {
    setFullText(texture_, {});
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
