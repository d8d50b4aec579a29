// What people expect of a desktop program beyond the commands themselves: menu mnemonics and
// shortcuts, a picture dropped on the window, undo for the image edits step by step, the
// proportions of the picture against the area's, the threshold level as a number, the question
// before an unsaved program is lost, and a label wide enough for the edit progress.

#include "ui/Unit1.h"

#include <cmath>
#include <optional>

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>

#include "engine/GcodeNumber.h"
#include "engine/NumberText.h"
#include "ui/ImageBox.h"
#include "ui/SaveNames.h"
#include "ui/UnitTexts.h"

namespace {

// The first local file among the dragged things; empty when there is none.
QString DroppedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

// A positive size read from a box; nothing for a text that is not one.
std::optional<double> PositiveSize(const QLineEdit *box)
{
    const auto value = StrToFloat(box->text().toStdString());
    if (!value || !(*value > 0))
        return std::nullopt;
    return static_cast<double>(*value);
}

QString Number(double v)
{
    return QString::fromStdString(FormatGcodeNumber(v));
}

} // namespace

void TForm1::Quit1Click()
{
    close();
}

void TForm1::BuildHabits()
{
    connect(Edit5, &QLineEdit::textChanged, this, &TForm1::ShowProportions);
    connect(Edit6, &QLineEdit::textChanged, this, &TForm1::ShowProportions);

    setAcceptDrops(true);

    // "100" fits the 16 pixels between Label8 and the width box in a smaller font.
    QFont progressFont = Label8->font();
    for (int pixels = progressFont.pixelSize(); pixels > 6; --pixels) {
        progressFont.setPixelSize(pixels);
        if (QFontMetrics(progressFont).horizontalAdvance(QStringLiteral("100")) <= 16)
            break;
    }
    Label8->setFont(progressFont);
    Label8->adjustSize();

    // The band below the controls.
    QWidget *client = ClientArea;
    StatusText = new QLabel(client);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setGeometry(24, 512, 328, 30);
    StatusText->setWordWrap(true);
    StatusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProportionsNote = new QLabel(client);
    ProportionsNote->setObjectName(QStringLiteral("ProportionsNote"));
    ProportionsNote->setGeometry(560, 512, 210, 30);
    ProportionsNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProportionsNote->hide();
    ListingRange = new QLabel(client);
    ListingRange->setObjectName(QStringLiteral("ListingRange"));
    ListingRange->setGeometry(360, 538, 196, 16);
    // Page Up and Page Down in the list turn its pages.
    ListBox1->installEventFilter(this);
}

bool TForm1::TurnListingPage(QObject *watched, QEvent *event)
{
    if (watched != ListBox1 || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_PageDown && key != Qt::Key_PageUp)
        return false;
    ScrollBar1->triggerAction(key == Qt::Key_PageDown ? QAbstractSlider::SliderSingleStepAdd
                                                      : QAbstractSlider::SliderSingleStepSub);
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    if (jobRunning_) {
        ShowMessage(QStringLiteral("A program is being made from the picture, which cannot "
                                   "change until it is done. Drop the picture again once Make "
                                   "NC has ended (Escape stops it)."));
        return;
    }
    if (editsRunning_ > 0) {
        ShowMessage(QStringLiteral("The picture is being edited. Drop the picture again once "
                                   "the edit has ended."));
        return;
    }
    OpenNamedPicture(path);
}

void TForm1::OpenNamedPicture(const QString &path)
{
    // As Load Picture: the next Load Picture proposes it, and its folder is remembered.
    Guarded([&] {
        OpenPictureDialog1.fileName = QFileInfo(path).absoluteFilePath();
        RememberFolder(FileKind::Pictures, path);
        LoadPictureFrom(path);
    });
}

void TForm1::Undo1Click()
{
    Guarded([&] {
        if (undo_.empty() || PictureInUse())
            return;
        const UndoStep step = std::move(undo_.back());
        undo_.pop_back();
        picture_.SetImage(step.picture);
        if (step.sizes) {
            Edit5->setText(step.sizes->first);
            Edit6->setText(step.sizes->second);
        }
        ShowPictureSize();
        Image1->update();
        UpdatePictureCommands();
    });
}

void TForm1::KeepUndoStep(bool withSizes)
{
    // The image is shared with the picture until the edit writes it, which then copies it.
    UndoStep step{picture_.Image(), std::nullopt};
    if (withSizes)
        step.sizes = std::pair(Edit5->text(), Edit6->text());
    undo_.push_back(std::move(step));
    // The oldest steps go first: at most kUndoSteps, of at most kUndoBytes of pictures.
    qsizetype bytes = 0;
    for (const UndoStep &s : undo_)
        bytes += s.picture.sizeInBytes();
    while (!undo_.empty() && (int(undo_.size()) > kUndoSteps || bytes > kUndoBytes)) {
        bytes -= undo_.front().picture.sizeInBytes();
        undo_.pop_front();
    }
}

void TForm1::ForgetUndo()
{
    undo_.clear();
    Undo1->setEnabled(false);
}

void TForm1::ShowProportions()
{
    const auto sizeX = PositiveSize(Edit5);
    const auto sizeY = PositiveSize(Edit6);
    if (picture_.IsEmpty() || !sizeX || !sizeY) {
        ProportionsNote->hide();
        return;
    }
    const double pictureRatio = double(picture_.Width()) / picture_.Height();
    const double areaRatio = *sizeX / *sizeY;
    // The picture is stretched over the area; a difference under 1 % does not show in wood.
    if (std::abs(pictureRatio / areaRatio - 1) <= 0.01) {
        ProportionsNote->hide();
        return;
    }
    ProportionsNote->setText(QStringLiteral("Picture ") + Number(pictureRatio) +
                             QStringLiteral(" : 1, area ") + Number(areaRatio) +
                             QStringLiteral(" : 1\nImage Edit, Size Y from Picture fits it"));
    ProportionsNote->show();
}

void TForm1::SizeYFromPicture1Click()
{
    Guarded([&] {
        const auto sizeX = StrToFloat(Edit5->text().toStdString());
        if (picture_.IsEmpty() || !sizeX) {
            ShowMessage(QStringLiteral("Load a picture first: Size Y follows its proportions."));
            return;
        }
        // In the unit of the boxes, to its decimals.
        Edit6->setText(
            UnitText(double(*sizeX) * picture_.Height() / picture_.Width(), conventions_.unit));
    });
}
