#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QStyledItemDelegate>

namespace velmaro {

/// The in-place editor of the new-name column: a line edit that takes at most
/// MaxBytes bytes of code page 932 and stores every change into its cell at
/// once, so that the handlers always read what has been typed so far. Typed
/// and pasted text alike are cut at their last whole character within the
/// limit; a longer text that a tool has written shows whole and can be
/// shortened.
class NewNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int MaxBytes = 255;

    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    /// A row that "実行" would refuse or fail draws its new name in the
    /// error colour behind a small warning icon; other rows as they are.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

    /// The error colour of \p palette: a red that reads on its base colour.
    [[nodiscard]] static QColor errorColor(const QPalette &palette);

    /// The editor that is open now, or null.
    [[nodiscard]] QLineEdit *openEditor() const { return m_editor; }

private:
    mutable QPointer<QLineEdit> m_editor;
};

} // namespace velmaro
