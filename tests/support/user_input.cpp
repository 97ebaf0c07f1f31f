/*
 * Simulates user input for GUI tests. click_node and click_cell go through QTest and are handled
 * at once. post_click_node and post_key queue their events with postEvent, so they take effect
 * only when the event loop next processes events. The drag helpers send drag events directly and
 * report whether the target accepted them.
 */
#include "user_input.h"

#include "grid.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>

namespace kestle_test {

namespace {

// Where a node is drawn, its parents opened and the node scrolled into view.
QPoint node_centre(QTreeWidget &tree, QTreeWidgetItem *node) {
    // Opens every ancestor, nearest first; under a collapsed parent a node has no visible
    // rectangle to click.
    for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    tree.scrollToItem(node);
    return tree.visualItemRect(node).center();
}

} // namespace

void click_node(QTreeWidget &tree, QTreeWidgetItem *node) {
    // visualItemRect is relative to the viewport, so the click goes to the viewport and not the
    // tree.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, node_centre(tree, node));
}

void post_click_node(QTreeWidget &tree, QTreeWidgetItem *node) {
    QWidget *viewport = tree.viewport();
    const QPointF at = node_centre(tree, node);
    const QPointF global = viewport->mapToGlobal(at);
    // As in a real click, the press carries LeftButton among its buttons and the release carries
    // none. Qt takes ownership of each posted event and deletes it after delivery.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(viewport, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                              type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                               : Qt::NoButton,
                                                              Qt::NoModifier));
}

void post_key(QWidget &target, Qt::Key key) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(&target, new QKeyEvent(type, key, Qt::NoModifier));
}

void click_cell(kestle::Grid &grid, int row, int col, Qt::MouseButton button) {
    // Row 0 is the horizontal header and data rows are shifted by one, so click_cell(grid, 3, 2)
    // clicks model index (2, 2).
    if (row == 0) {
        QHeaderView &header = *grid.horizontalHeader();
        // The middle of the column's section, measured in the header's viewport.
        const QPoint at(header.sectionViewportPosition(col) + header.sectionSize(col) / 2, header.height() / 2);
        QTest::mouseClick(header.viewport(), button, {}, at);
        return;
    }
    const QModelIndex index = grid.model()->index(row - 1, col);
    grid.scrollTo(index);
    QTest::mouseClick(grid.viewport(), button, {}, grid.visualRect(index).center());
}

bool drag_over(QWidget *target, QPoint at, const QMimeData &data) {
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the enter event gets no move event, as in a real drag.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    return move.isAccepted();
}

bool drop_on(QWidget *target, QPoint at, const QMimeData &data) {
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void drag_leave(QWidget *target) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
}

} // namespace kestle_test
