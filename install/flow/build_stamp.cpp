// Each installer executable is its libraries; this unit only gives the
// executable target a source of its own.
