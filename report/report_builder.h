#pragma once
// The building engine as the report component reaches it: the engine above the report document
// installs its implementation at start-up. Without one, a report has no way to build pages.
class TfrReport;

class TfrReportBuilder {
public:
    virtual ~TfrReportBuilder() = default;

    // Builds the prepared pages from the report's template; true when pages were built.
    virtual bool BuildFromTemplate(TfrReport& report) = 0;
    // One build: prepares the report's design pages and forms them into prepared pages.
    virtual void BuildPages(TfrReport& report) = 0;
};
