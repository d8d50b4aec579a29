#pragma once
// A picture control: shows an image, stretched over the whole control or at its top left.

#include <functional>

#include <QImage>
#include <QWidget>

class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget *parent, bool stretch);
    // Where the image comes from; asked at every repaint, so the control always shows the
    // current state of its owner's picture.
    void SetSource(std::function<QImage()> source);
    // The image shown now; a null image when there is none.
    QImage Image() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool stretch_;
    std::function<QImage()> source_;
};
