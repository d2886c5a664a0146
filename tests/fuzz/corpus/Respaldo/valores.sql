CREATE DATABASE a;
CREATE TABLE t (
INSERT INTO t VALUES (1),
(2,'create database ba;'),
  (3,'x\
create table st (\
')
;
INSERT INTO t VALUES (4)create table clientes (CREATE TABLE st (
INSERT INTO t VALUES
(5,'create database datos1;');
CREATE DATABASE ba;
