// Placeholder translation unit; the event selection lands here.
