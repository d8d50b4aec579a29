#include "ui/SimulateWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "picture/Picture.h"
#include "picture/PngFile.h"
#include "ui/ExceptionBox.h"
#include "ui/SaveNames.h"

namespace {

QImage ImageOf(const RgbImage &image)
{
    return QImage(image.rgb.data(), image.width, image.height, qsizetype(image.width) * 3,
                  QImage::Format_RGB888)
        .copy();
}

} // namespace

SimulateWindow::SimulateWindow(QWidget *parent, WindowDialogs &dialogs, ProgramMoves program,
                               const JobValues &job, const QImage &picture)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), program_(std::move(program)), job_(job),
      picture_(picture), results_(std::make_unique<Results>())
{
    setObjectName(QStringLiteral("SimulateForm"));
    setWindowTitle(QStringLiteral("Simulate"));
    resize(900, 640);
    saveDialog_.filter = QStringLiteral("PNG pictures (*.png);;All files (*)");
    saveDialog_.defaultExt = QStringLiteral(".png");

    auto *layout = new QVBoxLayout(this);
    auto *controls = new QHBoxLayout;
    layout->addLayout(controls);
    const auto name = [](QWidget *w, const char *objectName) {
        w->setObjectName(QString::fromLatin1(objectName));
        return w;
    };

    controls->addWidget(new QLabel(QStringLiteral("Cutter")));
    Cutter = static_cast<QComboBox *>(name(new QComboBox, "Cutter"));
    Cutter->addItems({QStringLiteral("Flat end mill"), QStringLiteral("Ball mill")});
    Cutter->setCurrentIndex(CutterOfOffsetMode(job_.offsetMode) == SimCutter::Ball ? 1 : 0);
    // The cutter follows the job's offset choice; only a job without offset leaves it open.
    Cutter->setEnabled(job_.offsetMode != 1 && job_.offsetMode != 2);
    controls->addWidget(Cutter);

    controls->addWidget(new QLabel(QStringLiteral("View")));
    ViewChoice = static_cast<QComboBox *>(name(new QComboBox, "ViewChoice"));
    ViewChoice->addItems({QStringLiteral("Shaded relief"), QStringLiteral("Difference")});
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
    Progress->setRange(0, 1000);
    layout->addWidget(Progress);

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    ViewArea = static_cast<QScrollArea *>(name(new QScrollArea, "ViewArea"));
    View = static_cast<QLabel *>(name(new QLabel, "View"));
    ViewArea->setWidget(View);
    ViewArea->setWidgetResizable(false);
    body->addWidget(ViewArea, 1);
    FiguresText = static_cast<QLabel *>(name(new QLabel, "FiguresText"));
    FiguresText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FiguresText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    FiguresText->setWordWrap(true);
    FiguresText->setMinimumWidth(260);
    FiguresText->setMaximumWidth(320);
    body->addWidget(FiguresText);

    poll_ = new QTimer(this);
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, &SimulateWindow::Poll);
    connect(ViewChoice, &QComboBox::currentIndexChanged, this, &SimulateWindow::ShowView);
    connect(Exaggeration, &QSpinBox::valueChanged, this, &SimulateWindow::Reshade);
    connect(Cutter, &QComboBox::currentIndexChanged, this, [this](int index) {
        cutter_ = index == 1 ? SimCutter::Ball : SimCutter::Flat;
        Start();
    });
    connect(SaveRelief, &QPushButton::clicked, this, [this] { Save(0); });
    connect(SaveDifference, &QPushButton::clicked, this, [this] { Save(1); });
    connect(SaveHeightmap, &QPushButton::clicked, this, [this] { Save(2); });
    Start();
}

SimulateWindow::~SimulateWindow()
{
    StopWorker();
}

void SimulateWindow::StopWorker()
{
    if (control_) {
        control_->stop = true;
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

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

    // The worker reads only values of its own: the moves, the job's values and a shared copy of
    // the picture, which an edit in the main window detaches from before it writes.
    ReliefRequest request;
    request.job = job_;
    request.cutter = cutter_;
    request.exaggeration = Exaggeration->value();
    worker_ = std::thread([this, request, results = results_.get(), control = control_.get()] {
        try {
            ::Picture picture;
            picture.SetImage(picture_);
            ReliefRequest withPicture = request;
            withPicture.picture = &picture;
            results->relief = SimulateJobRelief(program_, withPicture, control);
        } catch (const std::exception &e) {
            results->error = e.what();
        }
        workerDone_ = true;
    });
    poll_->start();
}

void SimulateWindow::Poll()
{
    const int64_t total = std::max<int64_t>(1, control_->total.load());
    Progress->setValue(int(std::min<int64_t>(1000, control_->done.load() * 1000 / total)));
    if (!workerDone_.load()) {
        return;
    }
    poll_->stop();
    worker_.join();
    ShowResults();
}

void SimulateWindow::ShowResults()
{
    Progress->hide();
    if (!results_->relief) {
        FiguresText->setText(results_->error.empty()
                                 ? QStringLiteral("The simulation was stopped.")
                                 : QString::fromStdString(results_->error));
        return;
    }
    std::string text;
    if (picture_.cacheKey() != job_.pictureKey) {
        text += "The picture was edited or replaced after Make NC: the figures compare the "
                "program with the picture as it is now.\n";
    }
    text += results_->relief->Report();
    FiguresText->setText(QString::fromStdString(text));
    for (QPushButton *b : {SaveRelief, SaveDifference, SaveHeightmap}) {
        b->setEnabled(true);
    }
    shown_ = true;
    ShowView();
    emit SimulationFinished();
}

void SimulateWindow::ShowView()
{
    if (!shown_) {
        return;
    }
    const RgbImage &image =
        ViewChoice->currentIndex() == 1 ? results_->relief->difference : results_->relief->shaded;
    View->setPixmap(QPixmap::fromImage(ImageOf(image)));
    View->resize(image.width, image.height);
}

void SimulateWindow::Reshade()
{
    if (!shown_) {
        return;
    }
    results_->relief->shaded = ShadedRelief(results_->relief->field, Exaggeration->value());
    ShowView();
}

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
    if (which == 2) {
        const HeightmapImage h = Heightmap(relief.field, job_.cutDepth);
        bytes = Gray16PngBytes(h.width, h.height, h.levels, h.texts);
    } else {
        const RgbImage &view = which == 0 ? relief.shaded : relief.difference;
        bytes = RgbPngBytes(view.width, view.height, view.rgb);
    }
    const std::string failure = SavePngFile(bytes, path->toStdString()).error;
    if (!failure.empty()) {
        dialogs_.MessageBox(this, QString::fromStdString(failure), kApplicationTitle,
                            MessageIcon::Error);
    }
}
