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

// Keeps the editor's text within MaxBytes bytes of code page 932, by one
// rule for typing, pasting, dropping and an input method's commit alike: a
// change keeps of what it brings in the longest run of whole characters that
// fits, and the rest of the text stays as it was. So a character typed at the
// limit is refused and a long paste gives as much as fits. A change that
// brings nothing in is always taken, so that a longer text that a tool has
// written can still be shortened.
class Cp932LengthValidator final : public QValidator {
public:
    using QValidator::QValidator;

    /// The text that the editor holds now, which the next change is measured
    /// against; set before the editor takes its cell's text.
    void setAccepted(const QString &text) const { m_accepted = text; }

    State validate(QString &input, int &pos) const override
    {
        // Each character takes at most two bytes: short texts need no count.
        if (input.size() * 2 > NewNameDelegate::MaxBytes && keepWithinLimit(input, pos)
            && input == m_accepted) {
            // Nothing of it fits: the editor undoes the change as a whole and
            // keeps its undo steps.
            return Invalid;
        }
        m_accepted = input;
        return Acceptable;
    }

private:
    // Cuts what came in to what fits; true when it cut. The change ends at
    // the cursor \p pos: the text behind it and the text before the change's
    // start are the accepted text's own, the part between came in.
    bool keepWithinLimit(QString &input, int &pos) const
    {
        constexpr std::size_t Limit = NewNameDelegate::MaxBytes;
        const qsizetype size = input.size();
        const qsizetype acceptedSize = m_accepted.size();
        qsizetype tail = 0;
        const qsizetype maxTail = std::min<qsizetype>(size - pos, acceptedSize);
        while (tail < maxTail && input[size - 1 - tail] == m_accepted[acceptedSize - 1 - tail])
            ++tail;
        if (tail > 0 && input[size - tail].isLowSurrogate())
            --tail;
        qsizetype head = 0;
        const qsizetype maxHead = std::min(size, acceptedSize) - tail;
        while (head < maxHead && input[head] == m_accepted[head])
            ++head;
        if (head > 0 && input[head - 1].isHighSurrogate())
            --head;

        // Character by character, and only as far as the room goes: a
        // character left out takes no code of the user-defined area.
        const std::size_t kept = ToCp932(input.left(head) + input.right(tail)).size();
        std::size_t room = kept < Limit ? Limit - kept : 0;
        qsizetype taken = head;
        const qsizetype end = size - tail;
        while (taken < end && room > 0) {
            const qsizetype length = input[taken].isHighSurrogate() && taken + 1 < end
                    && input[taken + 1].isLowSurrogate()
                ? 2
                : 1;
            const std::size_t bytes = ToCp932(input.mid(taken, length)).size();
            if (bytes > room)
                break;
            room -= bytes;
            taken += length;
        }
        if (taken == end)
            return false;
        input.remove(taken, end - taken);
        pos = static_cast<int>(taken);
        return true;
    }

    mutable QString m_accepted;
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
    if (line->text() != text) {
        // The cell's text is taken as it stands, also one longer than the
        // limit that a tool has written.
        static_cast<const Cp932LengthValidator *>(line->validator())->setAccepted(text);
        line->setText(text);
    }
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
    // A newer editor may already be recorded, and the end of an older one must not clear it.
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

} // namespace velmaro
