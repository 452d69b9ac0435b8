#include "ui/newnamedelegate.h"

#include <algorithm>

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QStyle>
#include <QValidator>

#include "ui/renamelistmodel.h"
#include "ui/screentext.h"

namespace velmaro {
namespace {

// Refuses any text longer than MaxBytes once it is code page 932.
class Cp932LengthValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        // Each character takes at most two bytes: short texts need no count.
        if (input.size() * 2 <= NewNameDelegate::MaxBytes)
            return Acceptable;
        if (ToCp932(input).size() <= static_cast<std::size_t>(NewNameDelegate::MaxBytes))
            return Acceptable;
        return Invalid;
    }
};

} // namespace

QWidget *NewNameDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("MoStgEditor"));
    editor->setAccessibleName(QStringLiteral("更新後ファイル名"));
    editor->setFrame(false);
    editor->setValidator(new Cp932LengthValidator(editor));
    auto *self = const_cast<NewNameDelegate *>(this);
    connect(
        editor, &QLineEdit::textEdited, self, [self, editor] { Q_EMIT self->commitData(editor); });
    m_editor = editor;
    return editor;
}

void NewNameDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = static_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (line->text() != text)
        line->setText(text);
}

void NewNameDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

} // namespace velmaro

namespace velmaro {

void NewNameDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(RenameListModel::ProblemRole).toBool())
        return;
    const QColor error = errorColor(option->palette);
    option->palette.setColor(QPalette::Text, error);
    option->palette.setColor(QPalette::WindowText, error);
    const QStyle *style = option->widget ? option->widget->style() : QApplication::style();
    option->icon = QIcon::fromTheme(QStringLiteral("dialog-warning"),
        style->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, option->widget));
    const int side = std::max(8, option->fontMetrics.height() - 4);
    option->decorationSize = QSize(side, side);
    option->decorationPosition = QStyleOptionViewItem::Left;
    option->features |= QStyleOptionViewItem::HasDecoration;
}

QColor NewNameDelegate::errorColor(const QPalette &palette)
{
    // Qt's palette has no error role: a dark red on light themes, a light
    // red on dark ones.
    return palette.color(QPalette::Base).lightness() >= 128 ? QColor(0xC0, 0x00, 0x00)
                                                            : QColor(0xFF, 0x70, 0x70);
}

void NewNameDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

} // namespace velmaro
