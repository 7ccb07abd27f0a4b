// The models' texts are Portuguese; the rejections' messages are the official ones as the
// library gives them.
#include "models.h"

#include "lumetra/cfop/date.h"

#include <QFont>

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>

namespace notes {
namespace {

QString OptionalNumber(const std::optional<int>& n)
{
    return n ? QString::number(*n) : QString();
}

// Both branches hold an int, so the proxy compares numbers: as text, "10" would sort before "9".
// An absent value becomes -1, which puts it ahead of 0 and every positive number.
QVariant SortKey(const std::optional<int>& n)
{
    return n ? QVariant(*n) : QVariant(-1);
}

QString ApplicationText(bool mandatory)
{
    return mandatory ? QStringLiteral("Obrigatória") : QStringLiteral("Facultativa");
}

} // namespace

// Each separator is a single code point with no terminator, hence the explicit length of 1. The
// result holds UTF-8, so a separator outside ASCII takes more than one byte.
OwnedNumberFormat NumberFormatOf(const Separators& separators)
{
    return {QString::fromUcs4(&separators.decimal, 1).toStdString(),
            QString::fromUcs4(&separators.thousands, 1).toStdString()};
}

QString FormatAmount(cfop::nfe::Cents cents, const Separators& separators)
{
    // The temporary format lives until the end of the full expression, so the view taken from it
    // holds for the call. Keeping the view in a variable of its own would leave it pointing at a
    // destroyed object.
    return QString::fromStdString(
        cfop::nfe::FormatAmount(cents, NumberFormatOf(separators).View()));
}

RejectionModel::RejectionModel(QObject* parent) : QAbstractTableModel(parent) {}

int RejectionModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children; only the invisible root has
    // rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RejectionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// One switch serves both roles. Text columns give the same string for each, while Item, Cfop and
// Cstat give text to show and an int to sort by. Any other role gets an empty variant, which
// leaves the view its defaults.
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
    // The order must follow the Column enum, since the section number is the index here. A column
    // added there needs its name at the same place.
    static const char* const names[] = {"Arquivo", "Chave", "Item",      "CFOP",
                                        "Regra",   "cStat", "Aplicação", "Mensagem"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

// Rows go in at the end in the order the batch gives them and nothing sorts them here. RemoveNotes
// searches rows_ by bisection on the note, so batches have to arrive with their notes ascending.
void RejectionModel::Append(const std::vector<FileResult>& batch)
{
    std::size_t added = 0;
    for (const FileResult& file : batch)
        added += file.rejections.size();
    // With nothing to add, the last row announced below would come before the first, which is not
    // a valid range for beginInsertRows.
    if (added == 0)
        return;
    const int first = static_cast<int>(rows_.size());
    // The range is inclusive: with 5 rows present and files bringing 2, 0 and 1 rejections, rows 5
    // to 7 are announced.
    beginInsertRows({}, first, first + static_cast<int>(added) - 1);
    for (const FileResult& file : batch)
        rows_.insert(rows_.end(), file.rejections.begin(), file.rejections.end());
    endInsertRows();
}

// Works from the back so that what remains is a prefix of `notes`, which the caller can pass
// again. With rows of notes 1, 1, 2, 4, 4, 7 and `notes` 1, 4, 7, the first pass starts at 7,
// takes in 4 because its rows touch, and stops at 1 because the row of note 2 lies between: rows 3
// to 5 go in one removal. The second pass removes rows 0 and 1, leaving note 2.
std::size_t RejectionModel::RemoveNotes(std::span<const std::uint32_t> notes,
                                        const QDeadlineTimer& deadline)
{
    // Two comparators are needed because lower_bound passes the row first and upper_bound passes
    // the note first.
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
            // The rows of `previous` must end exactly where the run begins; otherwise a kept row
            // lies between. A note without rows passes this test when nothing lies between, and
            // joins without widening the run.
            if (std::upper_bound(from, begin, previous, after) != begin)
                break;
            begin = from;
            --left;
        }
        // A note without rejections gives an empty range, which must not be announced as a
        // removal.
        if (begin != end) {
            // Both row numbers are taken before the erase, which invalidates the iterators, and
            // the last one is inclusive.
            const int first = static_cast<int>(begin - rows_.begin());
            beginRemoveRows({}, first, static_cast<int>(end - rows_.begin()) - 1);
            rows_.erase(begin, end);
            endRemoveRows();
        }
        // Tested only after a run is done, so a call with an already expired deadline still
        // finishes at least one note, and repeated calls come to an end.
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
    // Setting the same text again would otherwise put every source row through the filter for
    // nothing.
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
    // The cast is unchecked: the source model has to be a RejectionModel.
    const auto* model = static_cast<const RejectionModel*>(sourceModel());
    const RejectionRow& r = model->Row(sourceRow);
    // The choice by application comes first because it costs one comparison, while the text search
    // builds a string for each column.
    if ((applies_ == Applies::mandatory && !r.mandatory) ||
        (applies_ == Applies::optional && r.mandatory))
        return false;
    if (text_.isEmpty())
        return true;
    for (int column = 0; column < RejectionModel::ColumnCount; ++column) {
        // Asks for the display text, so the search sees what the user sees: "10" finds CFOP 5102,
        // and an absent item is an empty cell, not -1. The text must lie within one cell; it does
        // not match across two.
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

// Takes only the files that carry a failure. They are collected first because their number is
// needed to announce the insertion. The key stays empty, as the failure concerns the file as a
// whole.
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

// The new rows need not correspond to the old ones, so the model is reset, and views lose their
// selection and current cell.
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
    using Kind = cfop::nfe::SummaryRow::Kind;
    const cfop::nfe::SummaryRow& r = Row(index.row());
    const int column = index.column();
    if (role == Qt::FontRole && r.kind != Kind::Group) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    // Relies on the enum keeping the rate, the counts and the amounts side by side, from AliqIcms
    // up to just before FirstDay.
    if (role == Qt::TextAlignmentRole && column >= AliqIcms && column < FirstDay)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const bool group = r.kind == Kind::Group;
    // Direction and issuer subtotals span several CFOPs, so their CFOP cell stays empty.
    const bool withCfop = group || r.kind == Kind::Cfop;
    switch (column) {
    case Line:
        switch (r.kind) {
        case Kind::Group:
            return QStringLiteral("Grupo");
        case Kind::Cfop:
            return QStringLiteral("Subtotal da CFOP");
        case Kind::Direction:
            return r.direction == cfop::nfe::Direction::Entradas
                       ? QStringLiteral("Subtotal das entradas")
                       : QStringLiteral("Subtotal das saídas");
        case Kind::Issuer:
            return QStringLiteral("Total do emitente");
        }
        // Reached only if the kind matches no case above; without it control would run on into the
        // Issuer column.
        return {};
    case Issuer:
        return QString::fromStdString(r.issuer.id);
    case Uf:
        return QString::fromStdString(r.issuer.uf);
    case Cfop:
        return withCfop ? QString::number(r.cfop) : QString();
    case CstIcms:
        return group ? QString::fromStdString(r.cstIcms) : QString();
    case AliqIcms:
        return group ? QString::fromStdString(
                           cfop::nfe::FormatRate(r.rate, NumberFormatOf(separators_).View()))
                     : QString();
    case Notes:
        return QString::number(r.totals.notes);
    case Items:
        return QString::number(r.totals.items);
    case FirstDay:
        return r.firstDay ? QString::fromStdString(cfop::FormatIsoDate(*r.firstDay)) : QString();
    case LastDay:
        return r.lastDay ? QString::fromStdString(cfop::FormatIsoDate(*r.lastDay)) : QString();
    default:
        // The amount columns have no case of their own: column FirstValue + 2 shows values[2]. The
        // bounds keep the index within the library's columns.
        if (column >= FirstValue && column < FirstDay)
            return FormatAmount(r.totals.values[static_cast<std::size_t>(column - FirstValue)],
                                separators_);
        return {};
    }
}

QVariant TotalsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= FirstValue && section < FirstDay) {
        const std::string_view title =
            cfop::nfe::ColumnTitle(static_cast<cfop::nfe::Column>(section - FirstValue));
        // The size is passed along because a string_view need not end in a null character.
        return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    }
    switch (section) {
    case Line:
        return QStringLiteral("Linha");
    case Issuer:
        return QStringLiteral("Emitente");
    case Uf:
        return QStringLiteral("UF");
    case Cfop:
        return QStringLiteral("CFOP");
    case CstIcms:
        return QStringLiteral("CST_ICMS");
    case AliqIcms:
        return QStringLiteral("ALIQ_ICMS");
    case Notes:
        return QStringLiteral("Notas");
    case Items:
        return QStringLiteral("Itens");
    case FirstDay:
        return QStringLiteral("Primeira emissão");
    case LastDay:
        return QStringLiteral("Última emissão");
    default:
        return {};
    }
}

// Sorts pointers instead of whole rows and copies each row once, in its final place. The pointers
// refer into `summary` and are used only during this call.
void TotalsModel::SetSummary(const cfop::nfe::Summary& summary)
{
    using Kind = cfop::nfe::SummaryRow::Kind;
    // The library lists every group, then every subtotal; a reader wants each CFOP's subtotal
    // under its groups and the issuer's subtotals after its CFOPs, as cfop's text table has them.
    // Within each part the library's order stands.
    std::vector<const cfop::nfe::SummaryRow*> order;
    order.reserve(summary.rows.size());
    for (const cfop::nfe::SummaryRow& row : summary.rows)
        order.push_back(&row);
    // Within an issuer, a group of CFOP 5102 ranks (0, 5102, 0), its subtotal (0, 5102, 1) and a
    // group of 5405 (0, 5405, 0), so the subtotal falls between them. Direction subtotals rank (1,
    // 0, 0) and the issuer's total (2, 0, 0), after every CFOP.
    const auto rank = [](const cfop::nfe::SummaryRow& row) {
        switch (row.kind) {
        case Kind::Group:
            return std::tuple(0, row.cfop, 0);
        case Kind::Cfop:
            return std::tuple(0, row.cfop, 1);
        case Kind::Direction:
            return std::tuple(1, 0, 0);
        case Kind::Issuer:
            break;
        }
        return std::tuple(2, 0, 0);
    };
    // Has to be stable: groups of one CFOP, and the direction subtotals of one issuer, rank equal
    // and keep their order from the summary.
    std::stable_sort(order.begin(), order.end(), [&rank](const auto* a, const auto* b) {
        if (a->issuer != b->issuer)
            return a->issuer < b->issuer;
        return rank(*a) < rank(*b);
    });
    // The map starts each sum at zero and yields the CFOPs ascending. Only CFOP subtotals are
    // added, as adding their groups too would count the same amounts twice. Subtotals of 10000 and
    // 5000 cents for one CFOP under two issuers make a single bar of 15000.
    std::map<int, cfop::nfe::Cents> bars;
    for (const cfop::nfe::SummaryRow& row : summary.rows) {
        if (row.kind == Kind::Cfop)
            bars[row.cfop] += row.totals[cfop::nfe::Column::VL_OPR];
    }
    // Rows and bars change within the same reset, so whoever reads them on its end signal finds
    // both from the same summary.
    beginResetModel();
    rows_.clear();
    rows_.reserve(order.size());
    for (const cfop::nfe::SummaryRow* row : order)
        rows_.push_back(*row);
    bars_.clear();
    for (const auto& [cfop, value] : bars)
        bars_.push_back({cfop, value});
    endResetModel();
}

void TotalsModel::Clear()
{
    // An empty summary empties the rows and the bars in one reset; the separators stay as set.
    SetSummary({});
}

void TotalsModel::SetSeparators(const Separators& separators)
{
    separators_ = separators;
    // The rows hold plain values and data() formats them on request, so the views need only ask
    // again. An empty table has no last row to name, hence the check. The range also covers the
    // two count columns, which use no separators, to keep it one rectangle.
    if (!rows_.empty())
        emit dataChanged(index(0, AliqIcms), index(rowCount() - 1, FirstDay - 1));
}

} // namespace notes
