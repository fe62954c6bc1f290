1:
Welcome to KEL's installations\n
\n
%1, to start the installation.
You may select the target drive and directory with F1 and a path
to your batchfiles with F2.\n
You may abort this installation anytime with ESCAPE !

2:
_installed successfully !\n

3:
%1You can edit this preset with the usual keys. To continue the installation
simply press ENTER. In case you do not want to continue, abort the
installation with the ESCAPE key.

4:
Select an installable program with the cursor-keys and press ENTER.

5:
Press Enter

6:
\nSelect another program to install or quit installation with ESCAPE.

7:
KEL Productions

8:
Please insert Disk %1 and press any key !\n
9:
Archive %1:\n
File %2

10:
Select source-drive !\n

11:
Illegal drive selection %1 !\n

12:
Press any key when you have finished inserting the disk\n
to install into drive %1 !\n

13:
Illegal flag %1

14:
Archive %1 not expandable\n

15:
No files found (%1)!

16:
Searching for archives ...

17:
Initialisation-error. Use online-mode (-f<name>)!

18:
Installable programs

19:
 Binary file

20:
Drive %1: does not exist or has not enough capacity\n
to install %2 !\n
%2 requires %3 bytes on the target drive !

21:
\nInstallation of %1 aborted !\n%2

22:
%1%2Start the program with:\n %3\n%4

23:
%1%2%3

24:
Program-directory

25:
Please enter the drive and directory to which the selected
program should be installed to.\n

26:
Default-directory

27:
Please enter the base directory in which all subdirectories
are created.\n

28:
Batch-directory

29:
Please enter the directory in which the start-batches for the
installed programs should be generated.\n

31:
Start of program %1

32:
\nYou may install this program again or abort the installation with the
ESCAPE key.

98:
07,70,5e,71,1e,70,1f,0b,1b,5f
99:
07,70,70,0f,0f,07,70,0f,70,7f

100:
\n
 Usage : %1 [flags]\n
\n
 The following flags are supported :\n
\n
  O<dir>  Target-directory\n
  W<drv>  Source drive\n
  F<file> Archive(es) to install\n

101:
Bad Huffman-Code
102:
Cannot open file %1
103:
Cannot read from file
104:
Write-error, Disk full ?
105:
Cannot creat subdirectory %1
106:
CRC error!\n
107:
Out of memory
108:
%s skipped\n
