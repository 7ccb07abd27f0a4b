// The window's models over the check's plain results: the rejections (one row each, filtered and
// sorted through RejectionFilter), the files and notes that were not checked, and the totals per
// CFOP of the library's summary. Rows arrive in batches and are appended with one insertion per
// batch; the rejections of the notes a resolved month did not check leave a run of rows at a time,
// within a time budget.
#pragma once

#include "checkrun.h"
#include "lumetra/nfe/amount.h"
#include "lumetra/nfe/summary.h"
#include "platform/regional.h"

#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QSortFilterProxyModel>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace notes {

// Sorting by this role compares numbers as numbers and empty cells first.
inline constexpr int kSortRole = Qt::UserRole + 1;

// The user's separators as the library writes numbers with them.
OwnedNumberFormat NumberFormatOf(const Separators& separators);

// "1.234,56" with the user's separators: exact, from the sum in cents; two decimals, a minus sign
// for a negative amount.
QString FormatAmount(cfop::nfe::Cents cents, const Separators& separators);

class RejectionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        File,
        Key,
        Item,
        Cfop,
        Rule,
        Cstat,
        Application,
        Message,
        ColumnCount
    };

    explicit RejectionModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void Append(const std::vector<FileResult>& batch);
    // Removes the rows of these notes (their places in the month, ascending), from the last one
    // back, a run of neighbouring rows at a time, until all are gone or the deadline has passed.
    // Returns how many of `notes`, from the front, are still to be done.
    std::size_t RemoveNotes(std::span<const std::uint32_t> notes, const QDeadlineTimer& deadline);
    void Clear();
    const RejectionRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }

private:
    std::vector<RejectionRow> rows_;
};

// Rows whose text holds the filter (any column, ignoring case) and whose rule applies as chosen.
class RejectionFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum class Applies
    {
        any,
        mandatory,
        optional
    };

    explicit RejectionFilter(QObject* parent = nullptr);

    void SetText(const QString& text);
    void SetApplies(Applies applies);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString text_;
    Applies applies_ = Applies::any;
};

// Every file that could not be read and every note the month did not check, with the reason: the
// files that fail as they come, then everything at once from the resolved month.
class FileModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        File,
        Key,
        Reason,
        ColumnCount
    };

    explicit FileModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void Append(const std::vector<FileResult>& batch);
    // The rows of a resolved month, in place of what is shown.
    void SetRows(std::vector<FileRow> rows);
    void Clear();

private:
    std::vector<FileRow> rows_;
};

// The totals per CFOP, one row per row of the library's summary: each CFOP's groups followed by
// its subtotal, then the issuer's subtotals per direction and its total. Subtotal rows say so in
// their first column and are bold. Amounts in the user's format, exact.
class TotalsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Line, // "Grupo", "Subtotal da CFOP", ...
        Issuer,
        Uf,
        Cfop,
        CstIcms,
        AliqIcms,
        Notes,
        Items,
        FirstValue, // the summary's columns, VL_OPR to vIS, in the library's order
        FirstDay = FirstValue + static_cast<int>(cfop::nfe::kColumns),
        LastDay,
        ColumnCount
    };

    // One bar of the chart: a CFOP's VL_OPR over every issuer.
    struct Bar
    {
        int cfop = 0;
        cfop::nfe::Cents value = 0;
    };

    explicit TotalsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The rows of a resolved month's summary, in place of what is shown.
    void SetSummary(const cfop::nfe::Summary& summary);
    void Clear();
    void SetSeparators(const Separators& separators);
    const cfop::nfe::SummaryRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // VL_OPR per CFOP, from the CFOP subtotals, ascending by CFOP.
    const std::vector<Bar>& Bars() const { return bars_; }
    const Separators& CurrentSeparators() const { return separators_; }

private:
    std::vector<cfop::nfe::SummaryRow> rows_;
    std::vector<Bar> bars_;
    Separators separators_ = kFallbackSeparators;
};

} // namespace notes
