// The models' texts are Portuguese; the rejections' messages are the official ones as the
// library gives them.
#include "models.h"

#include <algorithm>
#include <cmath>

namespace notes {
namespace {

QString OptionalNumber(const std::optional<int>& n)
{
    return n ? QString::number(*n) : QString();
}

QVariant SortKey(const std::optional<int>& n)
{
    return n ? QVariant(*n) : QVariant(-1);
}

QString ApplicationText(bool mandatory)
{
    return mandatory ? QStringLiteral("Obrigatória") : QStringLiteral("Facultativa");
}

} // namespace

QString FormatAmount(double amount, const Separators& separators)
{
    const auto cents = static_cast<long long>(std::llround(std::fabs(amount) * 100.0));
    QString whole = QString::number(cents / 100);
    const QString thousands = QString::fromUcs4(&separators.thousands, 1);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, thousands);
    const QString fraction = QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return (amount < 0 && cents != 0 ? QStringLiteral("-") : QString()) + whole +
           QString::fromUcs4(&separators.decimal, 1) + fraction;
}

RejectionModel::RejectionModel(QObject* parent) : QAbstractTableModel(parent) {}

int RejectionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RejectionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RejectionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != kSortRole))
        return {};
    const RejectionRow& r = Row(index.row());
    const bool sort = role == kSortRole;
    switch (index.column()) {
    case File:
        return QString::fromStdString(r.file);
    case Key:
        return QString::fromStdString(r.key);
    case Item:
        return sort ? SortKey(r.item) : QVariant(OptionalNumber(r.item));
    case Cfop:
        return sort ? SortKey(r.cfop) : QVariant(OptionalNumber(r.cfop));
    case Rule:
        return QString::fromStdString(r.rule);
    case Cstat:
        return sort ? QVariant(r.cstat) : QVariant(QString::number(r.cstat));
    case Application:
        return ApplicationText(r.mandatory);
    case Message:
        return QString::fromStdString(r.message);
    default:
        return {};
    }
}

QVariant RejectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const names[] = {"Arquivo", "Chave", "Item",      "CFOP",
                                        "Regra",   "cStat", "Aplicação", "Mensagem"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

void RejectionModel::Append(const std::vector<FileResult>& batch)
{
    std::size_t added = 0;
    for (const FileResult& file : batch)
        added += file.rejections.size();
    if (added == 0)
        return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(added) - 1);
    for (const FileResult& file : batch)
        rows_.insert(rows_.end(), file.rejections.begin(), file.rejections.end());
    endInsertRows();
}

std::size_t RejectionModel::RemoveNotes(std::span<const std::uint32_t> notes,
                                        const QDeadlineTimer& deadline)
{
    const auto before = [](const RejectionRow& row, std::uint32_t note) { return row.note < note; };
    const auto after = [](std::uint32_t note, const RejectionRow& row) { return note < row.note; };
    std::size_t left = notes.size();
    while (left > 0) {
        const std::uint32_t last = notes[left - 1];
        const auto end = std::upper_bound(rows_.begin(), rows_.end(), last, after);
        auto begin = std::lower_bound(rows_.begin(), end, last, before);
        --left;
        // The notes before it whose rows touch this run, with no row kept between, go with it.
        while (left > 0) {
            const std::uint32_t previous = notes[left - 1];
            const auto from = std::lower_bound(rows_.begin(), begin, previous, before);
            if (std::upper_bound(from, begin, previous, after) != begin)
                break;
            begin = from;
            --left;
        }
        if (begin != end) {
            const int first = static_cast<int>(begin - rows_.begin());
            beginRemoveRows({}, first, static_cast<int>(end - rows_.begin()) - 1);
            rows_.erase(begin, end);
            endRemoveRows();
        }
        if (deadline.hasExpired())
            break;
    }
    return left;
}

void RejectionModel::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

RejectionFilter::RejectionFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(kSortRole);
}

void RejectionFilter::SetText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    invalidateFilter();
}

void RejectionFilter::SetApplies(Applies applies)
{
    if (applies == applies_)
        return;
    applies_ = applies;
    invalidateFilter();
}

bool RejectionFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    const auto* model = static_cast<const RejectionModel*>(sourceModel());
    const RejectionRow& r = model->Row(sourceRow);
    if ((applies_ == Applies::mandatory && !r.mandatory) ||
        (applies_ == Applies::optional && r.mandatory))
        return false;
    if (text_.isEmpty())
        return true;
    for (int column = 0; column < RejectionModel::ColumnCount; ++column) {
        const QString cell = model->data(model->index(sourceRow, column)).toString();
        if (cell.contains(text_, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

FileModel::FileModel(QObject* parent) : QAbstractTableModel(parent) {}

int FileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const FileRow& e = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case File:
        return QString::fromStdString(e.file);
    case Key:
        return QString::fromStdString(e.key);
    case Reason:
        return QString::fromStdString(e.reason);
    default:
        return {};
    }
}

QVariant FileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const names[] = {"Arquivo", "Chave", "Motivo"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

void FileModel::Append(const std::vector<FileResult>& batch)
{
    std::vector<FileRow> added;
    for (const FileResult& file : batch) {
        if (file.failure)
            added.push_back({file.failure->file, {}, file.failure->reason});
    }
    if (added.empty())
        return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
    endInsertRows();
}

void FileModel::SetRows(std::vector<FileRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void FileModel::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

TotalsModel::TotalsModel(QObject* parent) : QAbstractTableModel(parent) {}

int TotalsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TotalsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TotalsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TotalRow& r = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() == OperationValue)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Cfop:
        return QString::number(r.cfop);
    case Group:
        return QString::fromStdString(r.group);
    case OperationValue:
        return FormatAmount(r.operationValue, separators_);
    default:
        return {};
    }
}

QVariant TotalsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const names[] = {"CFOP", "Grupo", "VL_OPR"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

void TotalsModel::SetRows(std::vector<TotalRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void TotalsModel::SetSeparators(const Separators& separators)
{
    separators_ = separators;
    if (!rows_.empty())
        emit dataChanged(index(0, OperationValue), index(rowCount() - 1, OperationValue));
}

} // namespace notes
