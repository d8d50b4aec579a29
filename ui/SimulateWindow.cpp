/*
 * Carves a program's moves into a simulated block on a worker thread, then shows the surface, its
 * difference to the picture and the figures. Start launches a run, Poll watches it from a timer,
 * ShowResults takes over the finished relief, and ShowView, ShowCell and ShowLegend present it.
 * While the worker runs, this side reads only its line count, its done flag and the
 * SimulationControl; results_ and program_ may be touched again after the join. shown_ is false
 * from Start until a relief has arrived, and reading the relief depends on it.
 */
#include "ui/SimulateWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "engine/NumberText.h"
#include "picture/Picture.h"
#include "picture/PictureLevels.h"
#include "picture/PngFile.h"
#include "requests/SimulationRequest.h"
#include "toolpath/ProgramReader.h"
#include "ui/ExceptionBox.h"
#include "ui/ReliefView.h"
#include "ui/SaveNames.h"
#include "ui/UnitTexts.h"

namespace {

// A QImage built on a buffer only points at it, so the copy lets the shown picture outlive a
// Reshade that replaces the bytes. The row length is passed because the rows are packed: 5 pixels
// take 15 bytes, where QImage would otherwise expect rows padded to 16.
QImage ImageOf(const RgbImage &image)
{
    return QImage(image.rgb.data(), image.width, image.height, qsizetype(image.width) * 3,
                  QImage::Format_RGB888)
        .copy();
}

} // namespace

// The order matters: the controls come first because BuildViewParts gives them their Alt keys and
// tooltips, the signals are connected once the controls hold their first values, and Start comes
// last, when the widgets it touches exist. Qt::Window makes this a window of its own although it
// has a parent.
SimulateWindow::SimulateWindow(QWidget *parent, WindowDialogs &dialogs, std::string programText,
                               int lineCount, const JobValues &job, const QImage &picture,
                               ZeroOffset zero, ProgramUnit unit, SimulateRoughing roughing)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), unit_(unit),
      programText_(std::move(programText)), lineCount_(lineCount), zero_(zero),
      roughing_(std::move(roughing)), job_(job), picture_(picture),
      results_(std::make_unique<Results>())
{
    setObjectName(QStringLiteral("SimulateForm"));
    setWindowTitle(QStringLiteral("Simulate"));
    resize(900, 640);
    saveDialog_.filter = QStringLiteral("PNG pictures (*.png);;All files (*)");
    saveDialog_.defaultExt = QStringLiteral(".png");

    auto *layout = new QVBoxLayout(this);
    auto *controls = new QHBoxLayout;
    layout->addLayout(controls);
    // Returns a plain QWidget, so each caller casts back to the type it has just created.
    const auto name = [](QWidget *w, const char *objectName) {
        w->setObjectName(QString::fromLatin1(objectName));
        return w;
    };

    controls->addWidget(new QLabel(QStringLiteral("Cutter")));
    Cutter = static_cast<QComboBox *>(name(new QComboBox, "Cutter"));
    Cutter->addItems({QStringLiteral("Flat end mill"), QStringLiteral("Ball mill")});
    // Index 1 is the ball mill here and in the currentIndexChanged handler below, so the order of
    // the two items must stay.
    Cutter->setCurrentIndex(CutterShapeOf(job_.offsetMode) == CutterShape::Ball ? 1 : 0);
    // The cutter follows the job's offset choice; only a job without offset leaves it open.
    Cutter->setEnabled(job_.offsetMode != 1 && job_.offsetMode != 2);
    controls->addWidget(Cutter);

    controls->addWidget(new QLabel(QStringLiteral("View")));
    ViewChoice = static_cast<QComboBox *>(name(new QComboBox, "ViewChoice"));
    // Each item carries its ViewKind, so that a choice means the same view with a roughing or
    // without.
    if (roughing_.program) {
        // The first item added becomes the current one, so with a roughing the window opens on the
        // block after the roughing.
        ViewChoice->addItem(QStringLiteral("After roughing"), kAfterRoughingView);
        ViewChoice->addItem(QStringLiteral("After both"), kShadedView);
    } else {
        ViewChoice->addItem(QStringLiteral("Shaded relief"), kShadedView);
    }
    ViewChoice->addItem(QStringLiteral("Difference"), kDifferenceView);
    controls->addWidget(ViewChoice);

    controls->addWidget(new QLabel(QStringLiteral("Exaggeration")));
    Exaggeration = static_cast<QSpinBox *>(name(new QSpinBox, "Exaggeration"));
    Exaggeration->setRange(1, 50);
    Exaggeration->setValue(1);
    Exaggeration->setSuffix(QStringLiteral(" x"));
    controls->addWidget(Exaggeration);
    controls->addStretch(1);

    SaveRelief = static_cast<QPushButton *>(
        name(new QPushButton(QStringLiteral("Save Relief...")), "SaveRelief"));
    SaveDifference = static_cast<QPushButton *>(
        name(new QPushButton(QStringLiteral("Save Difference...")), "SaveDifference"));
    SaveHeightmap = static_cast<QPushButton *>(
        name(new QPushButton(QStringLiteral("Save Heightmap...")), "SaveHeightmap"));
    for (QPushButton *b : {SaveRelief, SaveDifference, SaveHeightmap}) {
        controls->addWidget(b);
    }

    Progress = static_cast<QProgressBar *>(name(new QProgressBar, "Progress"));
    // Thousandths of the whole run; Poll multiplies its fraction by maximum().
    Progress->setRange(0, 1000);
    layout->addWidget(Progress);

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    auto *below = new QHBoxLayout;
    layout->addLayout(below);
    // Puts the view into body before the figures are added, which gives them their places side by
    // side.
    BuildViewParts(body, below);
    FiguresText = static_cast<QLabel *>(name(new QLabel, "FiguresText"));
    FiguresText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FiguresText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // One figure a line, so that each line has its own tooltip.
    FiguresText->setWordWrap(false);
    FiguresText->setMinimumWidth(260);
    // The roughing's figures are longer lines.
    FiguresText->setMaximumWidth(roughing_.program ? 440 : 320);
    body->addWidget(FiguresText);
    FiguresText->installEventFilter(this);
    FiguresText->setToolTip(QStringLiteral("Point at a figure to read what it means."));
    // The mismatch is told in the title, in the note and, by ShowResults, in the first line of the
    // figures.
    if (roughing_.otherJob) {
        setWindowTitle(QStringLiteral("Simulate (finishing alone)"));
        AddNote(QStringLiteral("The roughing program was made for other job values than this "
                               "program: the program is carved alone, without the roughing."));
    }

    // Widgets may be touched only on the thread they live on, so the worker leaves them alone and
    // this timer looks at its progress 20 times a second.
    poll_ = new QTimer(this);
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, &SimulateWindow::Poll);
    connect(ViewChoice, &QComboBox::currentIndexChanged, this, &SimulateWindow::ShowView);
    connect(Exaggeration, &QSpinBox::valueChanged, this, &SimulateWindow::Reshade);
    // Another cutter carves another surface, so the whole simulation runs again, while a new
    // exaggeration only needs Reshade. A program that was already read is reused.
    connect(Cutter, &QComboBox::currentIndexChanged, this, [this](int index) {
        cutter_ = index == 1 ? CutterShape::Ball : CutterShape::Flat;
        Start();
    });
    connect(SaveRelief, &QPushButton::clicked, this, [this] { Save(0); });
    connect(SaveDifference, &QPushButton::clicked, this, [this] { Save(1); });
    connect(SaveHeightmap, &QPushButton::clicked, this, [this] { Save(2); });
    Start();
}

SimulateWindow::~SimulateWindow()
{
    // The worker writes to members, and destroying a std::thread that is still joinable ends the
    // process, so it must be joined before the members go.
    StopWorker();
}

// Asks the worker to stop and waits until it has returned. control_ is null before the first
// Start, and worker_ is no longer joinable once Poll has joined it, so both tests are needed.
// While the program is being read, the request is noticed at the reader's next call of the line
// callback.
void SimulateWindow::StopWorker()
{
    if (control_) {
        control_->stop = true;
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

// Begins a run with the current choices and ends the one before it. The join has to come first:
// the old worker holds raw pointers to results_ and control_, and setting workerDone_ is its last
// act, so a flag reset earlier could turn true again and pass for the end of the new run.
void SimulateWindow::Start()
{
    StopWorker();
    shown_ = false;
    workerDone_ = false;
    results_ = std::make_unique<Results>();
    control_ = std::make_unique<SimulationControl>();
    for (QPushButton *b : {SaveRelief, SaveDifference, SaveHeightmap}) {
        b->setEnabled(false);
    }
    Progress->setValue(0);
    Progress->show();
    FiguresText->setText(QStringLiteral("Simulating..."));

    // The worker reads only values of its own: the program's text or moves, the job's values
    // and a shared copy of the picture, which an edit in the main window detaches from before
    // it writes. The text is read once, the first time a simulation gets that far.
    SimulationChoices choices;
    choices.cutter = cutter_;
    choices.exaggeration = Exaggeration->value();
    // Points at the program kept in roughing_, not at a copy; the destructor joins the worker
    // before that member goes. Without a roughing the pointer is null.
    const SimulationRoughing roughing{roughing_.program ? &*roughing_.program : nullptr,
                                      roughing_.settings};
    // The picture is still null here. The worker works out the depth levels and sets them in its
    // own copy of the request, so the window does not wait for them.
    const ReliefRequest request = BuildSimulationRequest(job_, choices, nullptr, &roughing);
    // Reading the program takes about a sixth of the time of the simulation after it: the bar's
    // first sixth shows it, while it has still to be read.
    linesRead_ = 0;
    // A later run finds program_ filled and gives the whole bar to the simulation.
    readShare_ = program_ ? 0.0 : 1.0 / 6;
    // request is captured by value; results and control are raw pointers, valid because Start and
    // the destructor join this thread before their owners are replaced or destroyed. An exception
    // leaving a thread function ends the process, so standard exceptions are turned into text that
    // ShowResults can show.
    worker_ = std::thread([this, request, results = results_.get(), control = control_.get()] {
        try {
            if (!program_) {
                ProgramReadResult read =
                    ReadProgramText(programText_, ProgramReader(), [&](int lines) {
                        // Poll turns this count into the reading part of the bar; the false
                        // returned after a stop request asks the reader to give up.
                        linesRead_ = lines;
                        return !control->stop.load();
                    });
                if (!read.error.empty()) {
                    throw std::runtime_error("The program cannot be simulated: " + read.error);
                }
                // A stopped read keeps nothing: program_ stays empty and programText_ stays whole,
                // so the next run reads from the first line again.
                if (!read.stopped) {
                    // The program measures X and Y from its work zero; the simulation from the
                    // area's lower-left corner.
                    PlaceWorkZero(read.program, zero_.x, zero_.y);
                    // The moves are stored already shifted, so the shift happens once and later
                    // runs must not repeat it. From here on program_ replaces the text, whose
                    // memory is released.
                    program_ = std::move(read.program);
                    programText_ = std::string();
                }
            }
            if (program_) {
                ::Picture picture;
                picture.SetImage(picture_);
                // The request only points at these levels, so they must live until
                // SimulateJobRelief has returned.
                const DepthLevels levels = DepthLevelsOf(picture);
                ReliefRequest withPicture = request;
                withPicture.picture = &levels;
                results->relief = SimulateJobRelief(*program_, withPicture, control);
            }
        } catch (const std::exception &e) {
            results->error = e.what();
        }
        // Set last, whether the run succeeded, failed or was stopped: as soon as Poll sees it, it
        // joins the thread and reads results_.
        workerDone_ = true;
    });
    poll_->start();
}

void SimulateWindow::Poll()
{
    // Asked before the progress is read, so that the bar shows the whole of a finished run.
    const bool finished = workerDone_.load();
    // The max avoids dividing by a line count of zero, and the min holds the share at 1 if more
    // lines are read than were counted. With 600 of 1200 lines read and nothing carved, the
    // fraction is 0.5 / 6 and the bar stands at 83; with all lines read and half the carving done
    // it is 1/6 + 0.5 * 5/6, and the bar stands at 583.
    const double read = std::min(1.0, double(linesRead_.load()) / std::max(1, lineCount_));
    const double fraction = read * readShare_ + control_->Fraction() * (1 - readShare_);
    Progress->setValue(int(fraction * Progress->maximum()));
    if (!finished) {
        return;
    }
    poll_->stop();
    // Returns almost at once, since the worker has set its flag as its last act. The join also
    // leaves worker_ ready for the next Start to assign a new thread.
    worker_.join();
    ShowResults();
}

void SimulateWindow::ShowResults()
{
    Progress->hide();
    // Without a relief the run failed or was stopped, and an empty error tells the two apart.
    // shown_ stays false, the save buttons stay disabled and SimulationFinished is not emitted.
    if (!results_->relief) {
        FiguresText->setText(results_->error.empty() ? QStringLiteral("The simulation was stopped.")
                                                     : QString::fromStdString(results_->error));
        return;
    }
    std::string text;
    // Copies of a QImage share their cache key until one of them is changed, so an edit is found
    // without comparing pixels.
    if (picture_.cacheKey() != job_.pictureKey) {
        AddNote(QStringLiteral("The picture was edited or replaced after Make NC: the figures "
                               "compare the program with the picture as it is now."));
    }
    if (roughing_.otherJob) {
        text += "roughing: not carved, made for other job values\n";
    }
    // FigureTip counts the lines of this text and matches their first words, so the wording of the
    // report and the keys of kFigureTips must change together.
    text += results_->relief->Report(ShownUnit());
    FiguresText->setText(QString::fromStdString(text));
    for (QPushButton *b : {SaveRelief, SaveDifference, SaveHeightmap}) {
        b->setEnabled(true);
    }
    // Must be set before ShowView, which otherwise returns before it draws anything.
    shown_ = true;
    ShowView();
    emit SimulationFinished();
}

void SimulateWindow::ShowView()
{
    // The difference view shows heights as they are: exaggeration only steepens the shading.
    Exaggeration->setEnabled(ShownView() != kDifferenceView);
    // During a run results_ holds no relief yet, so only the spin box is updated; ShowResults
    // calls this again once there is something to draw.
    if (!shown_) {
        return;
    }
    const Relief &relief = *results_->relief;
    const int view = ShownView();
    // The images are already in the relief, so changing the view neither carves nor shades
    // anything again.
    const RgbImage &image = view == kDifferenceView      ? relief.difference
                            : view == kAfterRoughingView ? relief.roughingShaded
                                                         : relief.shaded;
    View->SetImage(ImageOf(image));
    ShowLegend();
}

int SimulateWindow::ShownView() const
{
    return ViewChoice->currentData().toInt();
}

// A view that is not offered, such as kAfterRoughingView without a roughing, gives index -1 and is
// ignored. A real change of index emits currentIndexChanged, which runs ShowView.
void SimulateWindow::ChooseView(int view)
{
    const int index = ViewChoice->findData(view);
    if (index >= 0) {
        ViewChoice->setCurrentIndex(index);
    }
}

// The heights that ShowCell reads under the pointer. The difference view also gets relief.field,
// the finished surface. The caller must have checked shown_, because the relief is used here
// without a test.
const HeightField &SimulateWindow::ShownField() const
{
    const Relief &relief = *results_->relief;
    return ShownView() == kAfterRoughingView && relief.afterRoughing ? *relief.afterRoughing
                                                                     : relief.field;
}

// Shades the kept height fields again without carving. Both shaded images are renewed, not just
// the one in view, so that they agree when the view is switched. The difference image does not
// depend on the exaggeration and stays.
void SimulateWindow::Reshade()
{
    if (!shown_) {
        return;
    }
    Relief &relief = *results_->relief;
    relief.shaded = ShadedRelief(relief.field, Exaggeration->value());
    if (relief.afterRoughing) {
        relief.roughingShaded = ShadedRelief(*relief.afterRoughing, Exaggeration->value());
    }
    ShowView();
}

// which is 0 for the shaded relief, 1 for the difference and 2 for the heightmap, as the buttons
// are connected in the constructor.
void SimulateWindow::Save(int which)
{
    if (!shown_) {
        return;
    }
    // As every save of the program: ".png" added to a bare name, a question before a file is
    // replaced, the last folder of pictures remembered.
    const auto path = ChooseSaveName(dialogs_, this, saveDialog_, FileKind::Pictures);
    if (!path) {
        return;
    }
    const Relief &relief = *results_->relief;
    std::string bytes;
    // The heightmap is taken from relief.field whatever view is chosen, so with a roughing it
    // holds the surface after both programs.
    if (which == 2) {
        const HeightmapImage h = Heightmap(relief.field, job_.cutDepth);
        bytes = Gray16PngBytes(h.width, h.height, h.levels, h.texts);
    } else {
        // Save Relief saves the shaded surface shown: after the roughing, or after both.
        const RgbImage &view = which == 1                          ? relief.difference
                               : ShownView() == kAfterRoughingView ? relief.roughingShaded
                                                                   : relief.shaded;
        bytes = RgbPngBytes(view.width, view.height, view.rgb);
    }
    const std::string failure = SavePngFile(bytes, path->toStdString()).error;
    // An empty text means that the file was saved; anything else is shown to the person as it
    // stands.
    if (!failure.empty()) {
        dialogs_.MessageBox(this, QString::fromStdString(failure), kApplicationTitle,
                            MessageIcon::Error);
    }
}

namespace {

// One sentence on each figure, by the words before its colon; {an inch}, {0.001 in} and {inch}
// stand for the unit's own words.
const struct {
    // Compared with the start of a report line, case included, and the first match wins: a key
    // that continues a shorter one would have to stand before it.
    const char *key;
    // Read as Latin-1, so it should keep to ASCII. A placeholder must be spelled exactly as
    // FigureTip replaces it, or its braces reach the screen.
    const char *tip;
} kFigureTips[] = {
    {"relief cells", "The grid the surface is simulated on: columns by rows of cells, and how "
                     "many cells make {an inch}."},
    {"deepest cut", "The lowest point the cutter reaches over the area, below the top of the "
                    "block."},
    {"gouge largest", "The most the cutter goes deeper than the picture asks: wood that should "
                      "have stayed."},
    {"gouge area", "How much of the area is cut more than {0.001 in} deeper than the picture "
                   "asks."},
    {"detail lost largest", "The most material left above what the picture asks: detail the "
                            "cutter is too large to carve."},
    {"detail lost area", "How much of the area keeps more than {0.001 in} of material above what "
                         "the picture asks."},
    {"mean absolute difference", "The average distance, over the area, between the carved "
                                 "surface and the one the picture asks for."},
    {"rapid cuts", "Rapid moves that pass through material, each a risk of breaking the "
                   "cutter."},
    {"rapid cut at line", "The rapid move on this line of the program passes this far below "
                          "the surface already cut."},
    {"roughing cutter", "The flat end mill the roughing program is carved with before the "
                        "program, and its radius."},
    {"roughing stock left", "The least and the most material the roughing leaves above the "
                            "relief the picture asks for."},
    {"roughing stock above", "How much of the area the roughing leaves with more than twice the "
                             "stock to leave: more work for the finishing cutter."},
    {"roughing below the protected surface", "The most the roughing cuts below the relief "
                                             "raised by the stock to leave; it must be none."},
    {"roughing deepest cut of a move", "The deepest a single roughing move cuts into the "
                                       "material it meets, and its line."},
    {"roughing rapid cuts", "Rapid moves of the roughing that pass through material."},
    {"roughing rapid cut at line", "The roughing's rapid move on this line passes this far "
                                   "below the surface already cut."},
    {"roughing feed removing nothing", "The share of the roughing's feed length that cuts "
                                       "only air."},
    {"finishing deepest cut of a move", "The deepest a single move of the program cuts into "
                                        "what the roughing left, and its line: where the "
                                        "finishing cutter reaches into narrow valleys."},
    {"relief cutter", "The cutter the surface is carved with, flat end mill or ball, and its "
                      "radius."},
    {"The grid is coarse", "Fewer than 4 cells across the cutter's radius cannot show the "
                           "ridges it leaves between passes: choose more cells per {inch}."},
};

} // namespace

LengthUnit SimulateWindow::ShownUnit() const
{
    return unit_ == ProgramUnit::Millimetre ? LengthUnit::Millimetre : LengthUnit::Inch;
}

// Takes inches whatever unit is shown and returns the bare number; the callers add the unit
// symbol.
QString SimulateWindow::Length(double inches) const
{
    // Four decimals of an inch, three of a millimetre, as the figures beside.
    return QString::fromStdString(FigureNumber(inches, 4, ShownUnit()));
}

// Builds the relief view, the texts below it and the shortcuts, then finishes the controls the
// constructor made. Those controls must exist and already sit in the window's layout: the layout
// makes them children of this window, and findChildren finds the labels only then.
void SimulateWindow::BuildViewParts(QBoxLayout *body, QBoxLayout *below)
{
    View = new ReliefView;
    View->setObjectName(QStringLiteral("View"));
    View->setToolTip(QStringLiteral("The wheel or Ctrl+plus and Ctrl+minus zoom around the "
                                    "pointer, dragging moves the relief, Ctrl+0 fits it again."));
    // The view hands over the cell under the pointer, and ShowCell looks up its heights in the
    // relief.
    View->onCellHovered = [this](int column, int row) { ShowCell(column, row); };
    body->addWidget(View, 1);

    auto *texts = new QVBoxLayout;
    below->addLayout(texts, 1);
    Note = new QLabel;
    Note->setObjectName(QStringLiteral("Note"));
    Note->setWordWrap(true);
    Note->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    Note->hide();
    texts->addWidget(Note);
    CellText = new QLabel;
    CellText->setObjectName(QStringLiteral("CellText"));
    CellText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(CellText);
    Legend = new QLabel;
    Legend->setObjectName(QStringLiteral("Legend"));
    Legend->setWordWrap(true);
    Legend->setTextFormat(Qt::RichText);
    texts->addWidget(Legend);
    // A negative cell shows the hint; nothing has been simulated yet.
    ShowCell(-1, -1);

    // Keys: Escape closes, Ctrl+plus and Ctrl+minus zoom, Ctrl+0 fits; the controls' labels
    // take the focus to their control with Alt and the underlined letter.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, View,
            &ReliefView::ZoomIn);
    // On many keyboards plus is the shifted equals key, so this zooms in without Shift.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), this), &QShortcut::activated,
            View, &ReliefView::ZoomIn);
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, View,
            &ReliefView::ZoomOut);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this), &QShortcut::activated, View,
            &ReliefView::Fit);
    // The labels are found by their exact text: one renamed in the constructor must be renamed
    // here too, or it quietly loses its Alt key and its buddy.
    const struct {
        const char *text;
        const char *mnemonic;
        QWidget *buddy;
    } labels[] = {{"Cutter", "&Cutter", Cutter},
                  {"View", "&View", ViewChoice},
                  {"Exaggeration", "E&xaggeration", Exaggeration}};
    for (QLabel *label : findChildren<QLabel *>()) {
        for (const auto &l : labels) {
            if (label->text() == QLatin1String(l.text)) {
                label->setText(QString::fromLatin1(l.mnemonic));
                label->setBuddy(l.buddy);
            }
        }
    }
    // R, D and H here and C, V and X on the labels keep the Alt keys distinct; two controls with
    // one letter would have to share it.
    SaveRelief->setText(QStringLiteral("Save &Relief..."));
    SaveDifference->setText(QStringLiteral("Save &Difference..."));
    SaveHeightmap->setText(QStringLiteral("Save &Heightmap..."));

    Cutter->setToolTip(QStringLiteral("The cutter the program is carved with; fixed by the "
                                      "offset the job was made with."));
    ViewChoice->setToolTip(
        roughing_.program
            ? QStringLiteral("The block after the roughing alone or after both programs, shaded, "
                             "or its difference to the relief the picture asks for.")
            : QStringLiteral("The carved surface shaded, or its difference to the relief the "
                             "picture asks for."));
    Exaggeration->setToolTip(QStringLiteral("How much steeper the shading draws the slopes; the "
                                            "difference view does not use it."));
    Progress->setToolTip(QStringLiteral("How far reading and carving the program has come."));
}

// Writes the figures of one cell, or the hint when there is no cell or no finished run. Only
// negative indexes are turned away here, so any other column and row must lie inside the grid of
// the shown field.
void SimulateWindow::ShowCell(int column, int row)
{
    if (!shown_ || column < 0 || row < 0) {
        CellText->setText(QStringLiteral("Point at the relief to read a cell: X, Y, simulated "
                                         "Z, asked Z and their difference, in ") +
                          UnitWords(unit_) + u'.');
        return;
    }
    const HeightField &field = ShownField();
    const double z = field.At(column, row);
    QString text =
        QStringLiteral("X %1  Y %2   simulated Z %3")
            .arg(Length(field.grid.CellX(column)), Length(field.grid.CellY(row)), Length(z));
    const std::vector<float> &wanted = Wanted();
    // Cells are numbered row by row: column 3 of row 2 in a grid 100 columns wide is 2 * 100 + 3 =
    // 203. The casts come before the multiplication, so a large grid does not overflow int. A cell
    // without a wanted height shows its simulated Z alone.
    const size_t cell = size_t(row) * size_t(field.grid.columns) + size_t(column);
    if (cell < wanted.size()) {
        const double asked = wanted[cell];
        // The difference is simulated minus asked: -0.130 against an asked -0.125 gives -0.005, so
        // it is negative where the surface lies lower than asked.
        text +=
            QStringLiteral("   asked Z %1   difference %2").arg(Length(asked), Length(z - asked));
    }
    CellText->setText(text + u' ' + UnitSymbol(unit_));
}

// Reads the relief without a test, so it may run only after the shown_ check in ShowView. The text
// follows the chosen view and ends with the same sentence on the border in each of them.
void SimulateWindow::ShowLegend()
{
    // Four non-breaking spaces on a coloured ground; Legend must stay Qt::RichText, or the tags
    // would show as text.
    const auto swatch = [](const char *colour) {
        return QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>")
            .arg(QLatin1String(colour));
    };
    // With a roughing the block is grown by the larger of the two cutters' radii. The radius
    // as the figures give it: a millimetre radius (1.5875) has more decimals than a length shown
    // in millimetres.
    const Relief &relief = *results_->relief;
    // The comparison is strict: a roughing radius of 0.125 beside a cutter radius of 0.0625 names
    // the roughing cutter's 0.125, while equal radii name the cutter's.
    const bool roughingWider = relief.afterRoughing && relief.roughingRadius > relief.cutterRadius;
    const double radius = roughingWider ? relief.roughingRadius : relief.cutterRadius;
    const QString radiusText = unit_ == ProgramUnit::Millimetre
                                   ? QString::fromStdString(LengthText(radius, unit_))
                                   : Length(radius);
    const QString border =
        swatch("#404040") + QStringLiteral(" the border around the area: the ") + radiusText +
        u' ' + UnitSymbol(unit_) +
        (roughingWider ? QStringLiteral(" the roughing cutter's radius adds on every side.")
                       : QStringLiteral(" the cutter's radius adds on every side."));
    if (ShownView() == kAfterRoughingView) {
        Legend->setText(QStringLiteral("The block after the roughing alone, lit from the upper "
                                       "left. ") +
                        border);
        return;
    }
    if (ShownView() != kDifferenceView) {
        Legend->setText((relief.afterRoughing
                             ? QStringLiteral("The block after the roughing and the program, lit "
                                              "from the upper left. ")
                             : QStringLiteral("Lit from the upper left. ")) +
                        border);
        return;
    }
    // A cut depth of 0.5 inch gives 0.125 here. The colours, this quarter and kReliefTolerance
    // describe relief.difference in words, so they have to follow any change in how that image is
    // coloured.
    const QString full = Length(double(job_.cutDepth) / 4);
    const QString within = QString::fromStdString(LengthText(kReliefTolerance, unit_));
    Legend->setText(
        swatch("#ff0000") + QStringLiteral(" gouge: cut deeper than the picture asks; ") +
        swatch("#0000ff") +
        QStringLiteral(" lost detail: material left above it. The brighter, the "
                       "larger, full from ") +
        full + u' ' + UnitSymbol(unit_) + QStringLiteral(" (a quarter of the depth); ") +
        swatch("#808080") + QStringLiteral(" within ") + within + u' ' + UnitSymbol(unit_) +
        QStringLiteral(". ") + border);
}

void SimulateWindow::AddNote(const QString &text)
{
    // ShowResults adds its note after each run, so without this test every change of cutter would
    // stack the same sentence. Notes stay for the life of the window.
    if (notes_.contains(text))
        return;
    notes_ << text;
    Note->setText(notes_.join(u'\n'));
    Note->show();
}

void SimulateWindow::ProgramReplaced()
{
    // The suffix in the title doubles as the mark that this was done, so a second call changes
    // nothing. The window goes on showing its own program.
    if (windowTitle().endsWith(QLatin1String("(program replaced)")))
        return;
    setWindowTitle(windowTitle() + QStringLiteral(" (program replaced)"));
    AddNote(QStringLiteral("A later Make NC has replaced the program shown here: Simulate again "
                           "to see the new one."));
}

QString SimulateWindow::FigureTip(QPoint at) const
{
    const QRect contents = FiguresText->contentsRect();
    const int line = (at.y() - contents.top()) / FiguresText->fontMetrics().lineSpacing();
    const QStringList lines = FiguresText->text().split(u'\n');
    if (line < 0 || line >= lines.size())
        return {};
    for (const auto &figure : kFigureTips) {
        if (lines[line].startsWith(QLatin1String(figure.key))) {
            const bool mm = unit_ == ProgramUnit::Millimetre;
            // The braces keep the replacements apart: "{inch}" does not occur inside "{an inch}",
            // so their order does not matter.
            return QString::fromLatin1(figure.tip)
                .replace(QLatin1String("{an inch}"),
                         mm ? QStringLiteral("a millimetre") : QStringLiteral("an inch"))
                .replace(QLatin1String("{0.001 in}"),
                         QString::fromStdString(LengthText(kReliefTolerance, unit_)) + u' ' +
                             UnitSymbol(unit_))
                .replace(QLatin1String("{inch}"),
                         mm ? QStringLiteral("millimetre") : QStringLiteral("inch"));
        }
    }
    return {};
}

// Picks the tooltip of FiguresText by the line under the pointer. Returning true keeps the label
// from handling the event as well and showing its one general tooltip instead; other events go on
// as usual.
bool SimulateWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FiguresText && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = FigureTip(help->pos());
        // QToolTip hides itself when given an empty text, so a line without a tip falls back to
        // the label's general one.
        if (tip.isEmpty())
            QToolTip::showText(help->globalPos(), FiguresText->toolTip(), FiguresText);
        else
            QToolTip::showText(help->globalPos(), tip, FiguresText);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
