#pragma once

// A layout that places its items in a row and wraps to a new row when the
// width runs out: the toolbar strip stays readable in a narrow window
// instead of letting its controls overlap or fall off the edge.

#include <QLayout>
#include <QList>

namespace zq {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent, int spacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;  // the widest item, one row high
    QSize sizeHint() const override;     // every item in one row
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (only measuring when `apply` is false);
    // returns the height used.
    int Arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
};

}  // namespace zq
