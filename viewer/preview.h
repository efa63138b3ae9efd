#pragma once
// The preview pane: a panel that puts a report's pages into any window. It keeps a hidden preview
// window and shows that window's page area (and, if asked, its toolbar) as its own, so all page
// handling lives in one place.
#include "viewer/preview_form.h"

#include <QFrame>
#include <functional>
#include <memory>

class QVBoxLayout;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TfrPreview : public QFrame, public TfrPreviewPane {
    Q_OBJECT
public:
    explicit TfrPreview(QWidget* owner = nullptr);
    ~TfrPreview() override;

    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    bool ShowToolbar() const { return showToolbar_; }
    void SetShowToolbar(bool show);

    // Takes the report's pages and shows them from page 1 at the shared zoom.
    void AttachReport(TfrReport* report) override;
    void ReturnPages() override;
    int CurrentPage() const;
    void Print() override;
    void ReportRemoved(TfrReport* report) override;
    void DoPageChanged();

    // A control aligned to the pane's bottom edge, below the page area (a status bar).
    void AddBottomControl(QWidget* control);

    QString Caption;
    std::function<void(TfrPreview* sender, int pageNo)> OnPageChanged;
    // Shown by a right click on the pages instead of the zoom menu when set.
    QMenu* PopupMenu = nullptr;
    std::unique_ptr<TfrPreviewForm> HostedForm;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceToolbar();

    QVBoxLayout* layout_ = nullptr;
    TScrollStyle scrollBars_ = ssBoth;
    bool showToolbar_ = false;
    bool attached_ = false;
};
