@echo Spindle would start here.
