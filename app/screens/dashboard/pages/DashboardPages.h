#pragma once

class DashboardView;
class Vuruvizid;

// Builds the Dashboard section's root over the application's dashboard
// composition and registers its page for every dashboard route. Called once,
// before the main window loads; the root lives as long as the application.
DashboardView* registerDashboardPages(Vuruvizid& application);
